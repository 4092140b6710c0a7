/*
 * Tests how the skin's label and edit draw. Background is a plain green parent that logs every
 * region it repaints, which shows that the label has no background of its own and that setting its
 * text repaints the parent at once. The edit test checks that the owner's colours are drawn, the
 * last set value winning.
 */
#include "skin/CKorvelEdit.h"
#include "skin/CKorvelLabel.h"

#include <QPaintEvent>
#include <QTest>

namespace {

// A window with a plain background that remembers the areas it repainted.
class Background : public QWidget
{
public:
    // The fixed green makes the parent's pixels tell apart from the label's black text and any
    // white fill.
    Background()
    {
        resize(200, 60);
        setAutoFillBackground(true);
        QPalette colours;
        colours.setColor(QPalette::Window, QColor(0x30, 0xC0, 0x60));
        setPalette(colours);
    }
    // Regions of each paint event, cleared by the test before the action it watches.
    QList<QRegion> painted;

protected:
    void paintEvent(QPaintEvent* event) override { painted.append(event->region()); }
};

// Scans the area's pixels inclusively and compares RGB only, so alpha never decides a match; an
// empty area gives false.
bool hasColour(const QImage& image, QRect area, QRgb colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

class TestKorvelControls : public QObject
{
    Q_OBJECT

private slots:
    void labelTextChangeRepaintsParentUnderItAtOnce()
    {
        Background parent;
        CKorvelLabel label(QStringLiteral("REGISTRING........"), &parent);
        label.setGeometry(20, 10, 150, 18);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        // The second pass uses the same text to show that an unchanged text still repaints.
        for (const QString& text : {QStringLiteral("Registered"), QStringLiteral("Registered")}) {
            parent.painted.clear();
            label.setText(text); // the same text the second time still repaints
            // Counted right after setText with no event processing, so the repaint is synchronous,
            // and it covers the label's whole rectangle.
            QCOMPARE(parent.painted.size(), 1);
            QVERIFY(parent.painted.first().contains(label.geometry()));
        }
    }

    void labelShowsBackgroundAroundBlackText()
    {
        Background parent;
        CKorvelLabel label(QStringLiteral("Call Active"), &parent);
        label.setGeometry(20, 10, 150, 18);
        // grab() renders the hidden widget, so no window needs to be shown.
        const QImage shot = parent.grab().toImage();
        const QRect area = label.geometry();
        // The bottom-right corner lies past the short text, so the parent's green shows through
        // there.
        QCOMPARE(shot.pixel(area.right(), area.bottom()) & 0xFFFFFF, 0x30C060u);
        QVERIFY(hasColour(shot, area, 0x000000));
        QVERIFY(!hasColour(shot, area, 0xFFFFFF)); // no background of its own
    }

    void editDrawsOwnerColoursLastOneWins()
    {
        CKorvelEdit edit(nullptr);
        edit.resize(120, 24);
        edit.SetEditBackColour(QColor(0x10, 0x20, 0xF0));
        // The second colour replaces the first; the blue must not survive anywhere.
        edit.SetEditBackColour(QColor(246, 242, 242));
        edit.SetEditTextColour(Qt::black);
        edit.setText(QStringLiteral("5551234"));
        edit.setAlignment(Qt::AlignCenter);
        const QImage shot = edit.grab().toImage();
        // Four pixels down at the centre is above the centred text, so it shows the background
        // colour.
        QCOMPARE(shot.pixel(edit.width() / 2, 4) & 0xFFFFFF, 0xF6F2F2u);
        QVERIFY(!hasColour(shot, edit.rect(), 0x1020F0));
        QVERIFY(hasColour(shot, edit.rect(), 0x000000));
        QCOMPARE(edit.EditBackColour(), QColor(246, 242, 242));
    }
};

QTEST_MAIN(TestKorvelControls)
#include "tst_KorvelControls.moc"
