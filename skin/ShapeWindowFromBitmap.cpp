#include "skin/ShapeWindowFromBitmap.h"

#include "skin/LoadBitmapResource.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <span>
#include <vector>

namespace {

constexpr QRgb kRgbMask = 0x00FFFFFF;

// Appends the row's runs of non-key pixels to `runs`.
void collectRowRuns(std::span<const QRgb> row, int y, QRgb key, std::vector<QRect>& runs)
{
    const int width = static_cast<int>(row.size());
    int x = 0;
    while (x < width) {
        while (x < width && (row[x] & kRgbMask) == key) {
            ++x;
        }
        const int start = x;
        while (x < width && (row[x] & kRgbMask) != key) {
            ++x;
        }
        if (x > start) {
            runs.emplace_back(start, y, x - start, 1);
        }
    }
}

} // namespace

QRegion BuildShapeRegion(const QImage& bitmap, QRgb key)
{
    const QImage rgb = bitmap.convertToFormat(QImage::Format_RGB32);
    key &= kRgbMask;
    std::vector<QRect> runs;
    runs.reserve(static_cast<std::size_t>(rgb.height()) * 2);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        collectRowRuns({row, static_cast<std::size_t>(rgb.width())}, y, key, runs);
    }
    // The runs come y-x sorted and disjoint, as setRects expects: the region keeps one
    // rectangle per run.
    QRegion region;
    region.setRects(runs.data(), static_cast<int>(runs.size()));
    return region;
}

QPoint CentredOrigin(QSize screen, QSize window)
{
    return {screen.width() / 2 - window.width() / 2, screen.height() / 2 - window.height() / 2};
}

void ShapeWindowFromBitmap(QWidget& window, WindowShape& shape, const QString& bitmap, QRgb key)
{
    if (shape.m_bShapeBuilt) {
        window.setMask(shape.m_rgnShape);
        return;
    }
    const QImage image = LoadBitmapResource(bitmap);
    if (image.isNull()) {
        return;
    }
    shape.m_bmShape = image.size();
    shape.m_rgnShape = BuildShapeRegion(image, key);
    window.setMask(shape.m_rgnShape);
    // Marked before the move: the resize below delivers a nested size event, which then only
    // re-applies the shape instead of building it a second time.
    shape.m_bShapeBuilt = true;

    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect screenRect = screen ? screen->geometry() : QRect();
    const QPoint origin = screenRect.topLeft() + CentredOrigin(screenRect.size(), image.size());
    window.setGeometry(QRect(origin, image.size()));
    window.raise();
    window.activateWindow();
}
