#pragma once
// Dialog templates give places in dialog units of an 8 pt dialog font (base units 6 x 13).
#include <QPoint>
#include <QRect>

namespace art {

// Rounds half away from zero, like the platform's MulDiv.
[[nodiscard]] constexpr int mulDiv(int value, int numerator, int denominator)
{
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator
                                         : (product - half) / denominator);
}

[[nodiscard]] constexpr int duToPixelX(int x)
{
    return mulDiv(x, 6, 4);
}
[[nodiscard]] constexpr int duToPixelY(int y)
{
    return mulDiv(y, 13, 8);
}

[[nodiscard]] inline QPoint duPoint(int x, int y)
{
    return {duToPixelX(x), duToPixelY(y)};
}

[[nodiscard]] inline QRect duRect(int x, int y, int w, int h)
{
    return {duToPixelX(x), duToPixelY(y), duToPixelX(w), duToPixelY(h)};
}

} // namespace art
