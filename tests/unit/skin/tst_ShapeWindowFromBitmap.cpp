/*
 * Tests how a frameless window takes its shape and position from a bitmap and how it is dragged by
 * its body. BuildShapeRegion turns every row of a bitmap into rectangles of pixels that are not
 * exactly the key colour. CentredOrigin places a window in the middle of a screen.
 * ShapeWindowFromBitmap runs from the window's resize handler and keeps its state in a
 * WindowShape. The first build sizes the window to the bitmap, centres it and sets the mask; later
 * resize events only reapply the stored mask until m_bShapeBuilt is cleared. DragWindowByBody,
 * called on press, moves the window with the mouse until release.
 */
#include "skin/CBitmapSlider.h"
#include "skin/CKorvelLabel.h"
#include "skin/DragWindowByBody.h"
#include "skin/ShapeWindowFromBitmap.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace {

// The colour that marks pixels cut out of the window.
constexpr QRgb kKey = 0xFF30FF;

// One character per pixel: 'K' key colour, 'k' key colour with blue one lower, '.' other.
QImage imageFromRows(const QStringList& rows)
{
    // Width comes from the first row; every row is expected to be as long.
    QImage image(static_cast<int>(rows.first().size()), static_cast<int>(rows.size()),
                 QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QChar c = rows[y][x];
            // 'k' differs from the key by one in blue, so it tests that only an exact match is cut
            // out.
            image.setPixel(x, y, c == u'K' ? kKey : c == u'k' ? 0xFF30FE : 0x204060);
        }
    }
    return image;
}

class ShapedWindow : public QWidget
{
public:
    ShapedWindow() : QWidget(nullptr, Qt::FramelessWindowHint) { resize(200, 150); }
    // Kept across resize events, which is what lets later events skip the rebuild.
    WindowShape shape;
    QString bitmap = QStringLiteral("77");
    int sizeEvents = 0;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        ++sizeEvents;
        // Called on every resize; the shape state decides whether this one rebuilds.
        ShapeWindowFromBitmap(*this, shape, bitmap, kKey);
    }
    // Every press on the window, or one passed up to it by a child, starts a drag.
    void mousePressEvent(QMouseEvent* event) override { DragWindowByBody(*this, *event); }
};

// The position a first build should give, worked out the same way on the primary screen.
QPoint centredOnPrimary(QSize size)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return screen.topLeft() + CentredOrigin(screen.size(), size);
}

void sendResize(QWidget& window)
{
    // Old and new size are equal, so this only drives the resize handler without resizing.
    QResizeEvent event(window.size(), window.size());
    QApplication::sendEvent(&window, &event);
}

void sendMouse(QWidget& window, QEvent::Type type, QPoint global, Qt::MouseButtons held)
{
    // The button is always LeftButton; held says which buttons are down, so a release passes
    // NoButton.
    QMouseEvent event(type, window.mapFromGlobal(QPointF(global)), QPointF(global), Qt::LeftButton,
                      held, Qt::NoModifier);
    QApplication::sendEvent(&window, &event);
}

} // namespace

class TestShapeWindowFromBitmap : public QObject
{
    Q_OBJECT

private slots:
    // Each expected rectangle is one run of non-key pixels one row high, listed row by row from
    // left to right.
    void regionRuns_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QList<QRect>>("runs");
        // A row made only of key pixels adds nothing.
        QTest::newRow("row all key") << QStringList{"KKKK"} << QList<QRect>{};
        QTest::newRow("row without key") << QStringList{"...."} << QList<QRect>{{0, 0, 4, 1}};
        // Key pixels at both ends shorten the run: "K..K" leaves x 1 to 2.
        QTest::newRow("key at both ends") << QStringList{"K..K"} << QList<QRect>{{1, 0, 2, 1}};
        QTest::newRow("runs touch both ends")
            << QStringList{".KK."} << QList<QRect>{{0, 0, 1, 1}, {3, 0, 1, 1}};
        // The middle pixel is one blue step off the key, so it stays in the shape.
        QTest::newRow("one channel off the key")
            << QStringList{"KkK"} << QList<QRect>{{1, 0, 1, 1}};
        // Identical runs in rows 0 and 1 stay separate rectangles, and the all-key row 2 leaves a
        // gap.
        QTest::newRow("rows not merged")
            << QStringList{"K.K.", "K.K.", "KKKK", "...."}
            << QList<QRect>{{1, 0, 1, 1}, {3, 0, 1, 1}, {1, 1, 1, 1}, {3, 1, 1, 1}, {0, 3, 4, 1}};
    }

    void regionRuns()
    {
        QFETCH(QStringList, rows);
        QFETCH(QList<QRect>, runs);
        const QImage image = imageFromRows(rows);
        const QRegion region = BuildShapeRegion(image, kKey);
        // The order of the rectangles is compared, not only the area they cover.
        QCOMPARE(QList<QRect>(region.begin(), region.end()), runs);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                QCOMPARE(region.contains(QPoint(x, y)), rows[y][x] != u'K');
            }
        }
        // A bitmap with a colour table is compared by its colours just the same.
        const QImage indexed = image.convertToFormat(QImage::Format_Indexed8);
        // Converting to a colour table must give the same region, since pixels are compared by
        // colour rather than by index.
        QCOMPARE(BuildShapeRegion(indexed, kKey), region);
    }

    // Each coordinate is screen / 2 - window / 2 with integer division.
    void centring_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QPoint>("origin");
        // 1024 / 2 - 301 / 2 = 512 - 150 = 362; 768 / 2 - 500 / 2 = 384 - 250 = 134.
        QTest::newRow("main on 1024x768")
            << QSize(1024, 768) << QSize(301, 500) << QPoint(362, 134);
        QTest::newRow("phonebook on 1280x1024")
            << QSize(1280, 1024) << QSize(250, 415) << QPoint(515, 305);
        // No clamping: a window taller than the screen gets a negative y, 240 - 250 = -10.
        QTest::newRow("screen lower than window")
            << QSize(1024, 480) << QSize(301, 500) << QPoint(362, -10);
        // Each half is rounded down before the subtraction, not the difference after it.
        QTest::newRow("halves rounded separately")
            << QSize(301, 480) << QSize(302, 500) << QPoint(-1, -10);
    }

    // In the last row, 301 / 2 - 302 / 2 = 150 - 151 = -1, where halving the difference would give
    // (301 - 302) / 2 = 0.
    void centring()
    {
        QFETCH(QSize, screen);
        QFETCH(QSize, window);
        QFETCH(QPoint, origin);
        QCOMPARE(CentredOrigin(screen, window), origin);
    }

    // The bitmap named "77" is 40 x 30; its top-left and bottom-right pixels are key colour and
    // the pixel next to the corner is not.
    void firstSizeEventShapesSizesAndCentres()
    {
        ShapedWindow window;
        // Showing delivers the first resize event, which does the whole build.
        window.show();
        QVERIFY(window.shape.m_bShapeBuilt);
        QCOMPARE(window.shape.m_bmShape, QSize(40, 30));
        QCOMPARE(window.geometry(), QRect(centredOnPrimary({40, 30}), QSize(40, 30)));
        QCOMPARE(window.mask(), window.shape.m_rgnShape);
        QVERIFY(!window.mask().contains(QPoint(0, 0)));
        QVERIFY(!window.mask().contains(QPoint(39, 29)));
        QVERIFY(window.mask().contains(QPoint(1, 0)));
        // The bounding rectangle still reaches all four edges even though the corners are cut.
        QCOMPARE(window.mask().boundingRect(), QRect(0, 0, 40, 30));
    }

    // After the first build, resize events keep the window where it was moved and only restore the
    // stored mask.
    void laterSizeEventsKeepPositionUntilRebuildAsked()
    {
        ShapedWindow window;
        window.show();
        window.move(-20, 700);
        // Cleared here so the next resize event has to put the mask back.
        window.clearMask();
        sendResize(window);
        QCOMPARE(window.pos(), QPoint(-20, 700));
        QCOMPARE(window.mask(), window.shape.m_rgnShape);

        // What the recent-calls window does after its initialisation: one more build.
        window.shape.m_bShapeBuilt = false;
        // With m_bShapeBuilt cleared, the next resize event rebuilds and centres again.
        sendResize(window);
        QCOMPARE(window.pos(), centredOnPrimary({40, 30}));
        QVERIFY(window.shape.m_bShapeBuilt);
    }

    // Without a bitmap nothing is built: the window keeps its own size and has no mask.
    void missingBitmapLeavesWindowUnshaped()
    {
        ShapedWindow window;
        window.bitmap = QStringLiteral("no-such-bitmap");
        window.show();
        QCOMPARE(window.size(), QSize(200, 150));
        QVERIFY(!window.shape.m_bShapeBuilt);
        QVERIFY(window.mask().isEmpty());
    }

    // The drag keeps the grab offset: pressing at (110, 110) on a window at (100, 100) gives an
    // offset of (10, 10).
    void bodyDragFollowsMouseUntilRelease()
    {
        ShapedWindow window;
        window.show();
        window.move(100, 100);
        // The offscreen platform has no system move, so the window follows the mouse itself.
        sendMouse(window, QEvent::MouseButtonPress, {110, 110}, Qt::LeftButton);
        sendMouse(window, QEvent::MouseMove, {150, 130}, Qt::LeftButton);
        // Mouse at (150, 130) minus the offset (10, 10) gives (140, 120).
        QCOMPARE(window.pos(), QPoint(140, 120));
        sendMouse(window, QEvent::MouseMove, {90, 95}, Qt::LeftButton);
        // The move works backwards too: (90, 95) minus (10, 10) gives (80, 85).
        QCOMPARE(window.pos(), QPoint(80, 85));
        sendMouse(window, QEvent::MouseButtonRelease, {90, 95}, Qt::NoButton);
        sendMouse(window, QEvent::MouseMove, {300, 300}, Qt::NoButton);
        // After the release, moves no longer move the window.
        QCOMPARE(window.pos(), QPoint(80, 85));
    }

    // A press that a child control handles never reaches the window, so no drag starts.
    void pressOnLabelDragsButPressOnControlDoesNot()
    {
        ShapedWindow window;
        CKorvelLabel label(QStringLiteral("On Hold"), &window);
        label.setGeometry(0, 0, 20, 10);
        CBitmapSlider slider(1075, &window);
        // The slider covers window x 20 to 29, so a press at global x 125 on a window at x 100
        // falls inside it.
        slider.setGeometry(20, 0, 10, 30);
        window.show();
        window.move(100, 100);

        sendMouse(slider, QEvent::MouseButtonPress, {125, 105}, Qt::LeftButton);
        sendMouse(window, QEvent::MouseMove, {145, 125}, Qt::LeftButton);
        sendMouse(slider, QEvent::MouseButtonRelease, {145, 125}, Qt::NoButton);
        // The slider kept its press, so the move that follows leaves the window in place.
        QCOMPARE(window.pos(), QPoint(100, 100));

        // A label is text over the body, so a press on it reaches the window.
        sendMouse(label, QEvent::MouseButtonPress, {105, 105}, Qt::LeftButton);
        sendMouse(window, QEvent::MouseMove, {125, 125}, Qt::LeftButton);
        // Pressed at (105, 105), an offset of (5, 5), then moved to (125, 125), so the window goes
        // to (120, 120).
        QCOMPARE(window.pos(), QPoint(120, 120));
    }
};

QTEST_MAIN(TestShapeWindowFromBitmap)
#include "tst_ShapeWindowFromBitmap.moc"
