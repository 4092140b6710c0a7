#pragma once
// Backgrounds of the four shaped windows. Every corner pixel is the window's key colour.
#include <QImage>

namespace art {

[[nodiscard]] QImage mainWindowBackground();  // 301 x 500, 24-bit
[[nodiscard]] QImage loginBackground();       // 250 x 250, 24-bit
[[nodiscard]] QImage phonebookBackground();   // 250 x 415, 8-bit with colour table
[[nodiscard]] QImage recentCallsBackground(); // 250 x 356, 24-bit

} // namespace art
