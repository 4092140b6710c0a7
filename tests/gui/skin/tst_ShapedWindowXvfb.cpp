/*
 * Shows a frameless window that paints bitmap 225 and is shaped from the same bitmap, with kKey as
 * the cut-out colour. It then polls screenshots of the root window until every pixel of the
 * window's rectangle matches. Where the bitmap holds the key colour the desktop must show through,
 * and everywhere else the bitmap itself must appear. On failure the last screenshot is saved to
 * the temporary directory and its path goes into the failure message.
 */
#include "skin/LoadBitmapResource.h"
#include "skin/ShapeWindowFromBitmap.h"

#include "RootScreenshot.h"
#include <QDir>
#include <QPainter>
#include <QTest>
#include <QWidget>

namespace {

constexpr QRgb kKey = 0xFF30FF;
constexpr QRgb kDesktop = 0xFFFFFF;

// The main window's body: its bitmap as background, cut to the bitmap's outline.
class HandsetWindow : public QWidget
{
public:
    HandsetWindow() : QWidget(nullptr, Qt::FramelessWindowHint)
    {
        // The whole widget is covered by the picture, so Qt is told not to clear it before each
        // paint.
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(400, 300);
    }
    WindowShape shape;
    QImage picture = LoadBitmapResource(QStringLiteral("225"));

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // The shape is rebuilt into the `shape` member on every resize, so it lives as long as the
        // window does.
        ShapeWindowFromBitmap(*this, shape, QStringLiteral("225"), kKey);
    }
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter(this).drawImage(QPoint(0, 0), picture);
    }
};

// Pixels of the window's rectangle that differ from the desktop (key colour) or the bitmap.
int mismatches(const QImage& screen, const QImage& picture, QPoint origin)
{
    int wrong = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // The alpha byte is masked off on both sides, so only the RGB values are compared.
            const QRgb bitmap = picture.pixel(x, y) & 0xFFFFFF;
            // For example, a bitmap pixel equal to kKey must appear on screen as kDesktop, while
            // any other colour must appear unchanged.
            const QRgb expected = bitmap == kKey ? kDesktop : bitmap;
            wrong += (screen.pixel(origin + QPoint(x, y)) & 0xFFFFFF) != expected;
        }
    }
    return wrong;
}

} // namespace

class TestShapedWindowXvfb : public QObject
{
    Q_OBJECT

private slots:
    void desktopOutsideShapeArtworkInside()
    {
        HandsetWindow window;
        QVERIFY2(!window.picture.isNull(), "bitmap 225 is missing");
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.geometry(), QRect(362, 134, 301, 500));

        QImage screen;
        // -1 marks a screenshot that could not be taken, so the failure message can tell it apart
        // from a count of differing pixels.
        int wrong = -1;
        // The window system may need a while to map and paint the shaped window, so the comparison
        // is retried until it passes or 10000 ms run out.
        const bool matched = QTest::qWaitFor(
            [&] {
                screen = RootScreenshot();
                wrong = screen.isNull() ? -1 : mismatches(screen, window.picture, window.pos());
                return wrong == 0;
            },
            10000);
        if (!matched) {
            const QString saved = QDir::temp().filePath(QStringLiteral("shaped-window-xvfb.png"));
            screen.save(saved);
            QFAIL(qPrintable(
                QStringLiteral("%1 pixels differ (screenshot: %2)").arg(wrong).arg(saved)));
        }
        // Pixel (5, 5) lies outside the window, which the geometry check places at x 362, so it
        // must be plain desktop.
        QCOMPARE(screen.pixel(5, 5) & 0xFFFFFF, kDesktop);
        // The outline really cuts something away: the bitmap's corners are the key colour.
        const QRect corners = window.picture.rect();
        for (QPoint corner :
             {corners.topLeft(), corners.topRight(), corners.bottomLeft(), corners.bottomRight()}) {
            QCOMPARE(window.picture.pixel(corner) & 0xFFFFFF, kKey);
        }
    }
};

QTEST_MAIN(TestShapedWindowXvfb)
#include "tst_ShapedWindowXvfb.moc"
