#pragma once

#include <QRect>

// Dialog units of the window templates ("MS Shell Dlg" 8 pt, base units 6 x 13) to pixels,
// rounded as MulDiv rounds: to nearest, halves away from zero.
[[nodiscard]] constexpr int MulDiv(int number, int numerator, int denominator)
{
    const long long product = static_cast<long long>(number) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator
                                         : -((-product + half) / denominator));
}

[[nodiscard]] constexpr int DialogUnitsToPixelsX(int x) { return MulDiv(x, 6, 4); }
[[nodiscard]] constexpr int DialogUnitsToPixelsY(int y) { return MulDiv(y, 13, 8); }

[[nodiscard]] constexpr QRect DialogUnitsToPixels(int x, int y, int width, int height)
{
    return {DialogUnitsToPixelsX(x), DialogUnitsToPixelsY(y), DialogUnitsToPixelsX(width),
            DialogUnitsToPixelsY(height)};
}
