// Building the main window's region from its 301 x 500 bitmap; target under 2 ms.
#include "skin/LoadBitmapResource.h"
#include "skin/ShapeWindowFromBitmap.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

constexpr QRgb kKey = 0xFF30FF;

// A handset: rounded body, a narrower waist and two cut-out holes, on the key colour.
QImage handsetOutline()
{
    QImage image(301, 500, QImage::Format_RGB888);
    image.fill(kKey);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2A, 0x33, 0x40));
    painter.drawRoundedRect(QRect(6, 4, 289, 180), 60, 60);
    painter.drawRect(QRect(40, 150, 221, 200));
    painter.drawRoundedRect(QRect(10, 320, 281, 176), 50, 50);
    painter.setBrush(QColor(kKey));
    painter.drawEllipse(QRect(20, 380, 30, 30));
    painter.drawEllipse(QRect(251, 380, 30, 30));
    return image;
}

void buildRegions(benchmark::State& state, const QImage& image)
{
    for (auto _ : state) {
        QRegion region = BuildShapeRegion(image, kKey);
        benchmark::DoNotOptimize(region);
    }
}

void BuildMainWindowRegion(benchmark::State& state)
{
    buildRegions(state, handsetOutline());
}
BENCHMARK(BuildMainWindowRegion)->Unit(benchmark::kMicrosecond);

// The artwork's own bitmap 225, when the artwork is linked in.
void BuildMainWindowRegionFromArtwork(benchmark::State& state)
{
    const QImage image = LoadBitmapResource(QStringLiteral("225"));
    if (image.isNull()) {
        state.SkipWithError("bitmap 225 is not linked in");
        return;
    }
    buildRegions(state, image);
}
BENCHMARK(BuildMainWindowRegionFromArtwork)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
