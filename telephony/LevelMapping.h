#pragma once

// Slider positions run from 0 at the top (full level) to the range's maximum at the bottom.

// The start-up position for a library level, clamped to [rangeMin, rangeMax]. The level is
// scaled in double precision and truncated, so a single-precision 0.7 lands on 4.
[[nodiscard]] int LevelToSliderPosition(float level, int rangeMin, int rangeMax);

// The library level for a position the user dragged the thumb to.
[[nodiscard]] float SliderPositionToLevel(int position, int rangeMax);
