#pragma once

#include <QFont>

// The program's Verdana at a height in pixels (the logical units of the window layouts). Where
// Verdana is not installed a font of the same metrics family stands in, so texts keep fitting
// their boxes.
[[nodiscard]] QFont VerdanaFont(int pixelHeight, bool bold = false);
