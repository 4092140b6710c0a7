#pragma once

#include <QFont>

// The 8 pt dialog font the window layouts were measured in (11 pixels at 96 dpi). Where its
// face is missing, a condensed face one pixel smaller stands in, so that texts still fit the
// boxes laid out for it.
[[nodiscard]] QFont DialogFont();
