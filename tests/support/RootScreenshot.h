#pragma once

#include <QImage>

// The whole X screen as ImageMagick's `import` sees it; null when the capture failed.
QImage RootScreenshot();
