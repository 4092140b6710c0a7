#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Window layouts are given in dialog units of the 8 pt dialog font, whose base units are 6 x 13
// pixels at 96 dpi: pixels = x * 6 / 4 across and y * 13 / 8 down, rounded like MulDiv (half
// away from zero).
namespace dlgunits {

[[nodiscard]] constexpr int MulDiv(int value, int numerator, int denominator)
{
    const long long scaled = static_cast<long long>(value) * numerator;
    const long long half = (scaled < 0 ? -denominator : denominator) / 2;
    return static_cast<int>((scaled + half) / denominator);
}

[[nodiscard]] constexpr int ToPixelsX(int x)
{
    return MulDiv(x, 6, 4);
}

[[nodiscard]] constexpr int ToPixelsY(int y)
{
    return MulDiv(y, 13, 8);
}

} // namespace dlgunits

[[nodiscard]] constexpr QPoint DuPoint(int x, int y)
{
    return {dlgunits::ToPixelsX(x), dlgunits::ToPixelsY(y)};
}

[[nodiscard]] constexpr QSize DuSize(int width, int height)
{
    return {dlgunits::ToPixelsX(width), dlgunits::ToPixelsY(height)};
}

[[nodiscard]] constexpr QRect DuRect(int x, int y, int width, int height)
{
    return {DuPoint(x, y), DuSize(width, height)};
}
