#include "telephony/LevelMapping.h"

#include <cmath>

int LevelToSliderPosition(float level, int rangeMin, int rangeMax)
{
    const double scaled = std::trunc(static_cast<double>(level) * 10.0);
    // A level the library should never report (NaN, huge) still lands inside the range.
    if (std::isnan(scaled))
        return rangeMax;
    const double position = 10.0 - scaled;
    if (position > rangeMax)
        return rangeMax;
    if (position < rangeMin)
        return rangeMin;
    return static_cast<int>(position);
}

float SliderPositionToLevel(int position, int rangeMax)
{
    return static_cast<float>((rangeMax - position) / 10.0);
}
