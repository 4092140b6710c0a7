/*
 * Drives CBitmapSlider as the main window's vertical level slider and checks the events it posts.
 * Parent records each slider event from control 1076 as an event type and value. LevelSlider sets
 * up the thumb and channel bitmaps with range 0..10 and adds helpers that send mouse events at
 * column 5 and flush posted events. Table tests pin the value-to-pixel mapping in both directions.
 * Mouse tests expect WM_SLIDER_MOVING on drags and WM_SLIDER_MOVED on release, and navigation keys
 * post WM_SLIDER_MOVED. Nothing is recorded until posted events are delivered.
 */
#include "skin/CBitmapSlider.h"
#include "skin/SliderEvent.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

namespace {

constexpr int kMicControl = 1076;

using Posted = QList<QPair<int, int>>; // event type, value

// Stands in for the main window: records what the slider posts to it.
class Parent : public QWidget
{
public:
    Posted posted;

protected:
    bool event(QEvent* event) override
    {
        // Slider events are consumed whatever their control id; only those from kMicControl are
        // recorded.
        if (event->type() == WM_SLIDER_MOVING || event->type() == WM_SLIDER_MOVED) {
            const auto* slider = static_cast<SliderEvent*>(event);
            if (slider->controlId() == kMicControl) {
                posted.append({int(event->type()), slider->value()});
            }
            return true;
        }
        return QWidget::event(event);
    }
};

// The main window's level slider: 10 x 100 channel, 13 x 12 thumb, vertical, range 0..10.
struct LevelSlider
{
    LevelSlider() : slider(kMicControl, &parent)
    {
        slider.SetShowFocusRect(false);
        slider.LoadThumbBitmap(QStringLiteral("thumb"));
        slider.LoadChannelBitmap(QStringLiteral("channel"));
        slider.SetVerticalAxis(true);
        slider.SetRange(0, 10);
    }

    void mouse(QEvent::Type type, int y)
    {
        // Press and move carry the held left button and release carries none; column 5 lies inside
        // the 10-pixel-wide channel.
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(5, y), slider.mapToGlobal(QPointF(5, y)), Qt::LeftButton,
                          held, Qt::NoModifier);
        QApplication::sendEvent(&slider, &event);
    }

    // Only what has been delivered so far: the slider posts, it never sends.
    Posted delivered()
    {
        // Flushes events queued for the parent, so posted then holds only what the slider queued.
        QCoreApplication::sendPostedEvents(&parent);
        return parent.posted;
    }

    Parent parent;
    CBitmapSlider slider;
};

constexpr int kMoving = WM_SLIDER_MOVING;
constexpr int kMoved = WM_SLIDER_MOVED;

} // namespace

class TestCBitmapSlider : public QObject
{
    Q_OBJECT

private slots:
    void valueToPixelTable()
    {
        LevelSlider s;
        QCOMPARE(s.slider.size(), QSize(10, 100));
        // The centres match 6 + value * 88 / 10 truncated, e.g. value 3 gives 32.4, i.e. 32; 88 is
        // the 100-row channel less the 12-row thumb.
        const QList<int> centres{6, 14, 23, 32, 41, 50, 58, 67, 76, 85, 94};
        for (int value = 0; value <= 10; ++value) {
            QCOMPARE(s.slider.ValueToPixel(value), centres[value]);
        }
    }

    void pixelToValueTable()
    {
        LevelSlider s;
        // First pointer row of each value 0..10; the value holds up to the next one.
        const QList<int> firstRows{6, 15, 24, 33, 42, 50, 59, 68, 77, 86, 94, 95};
        for (int value = 0; value <= 10; ++value) {
            // The twelfth entry, 95, bounds value 10, so only row 94 maps to 10; rows above 6 are
            // not checked.
            for (int row = firstRows[value]; row < firstRows[value + 1]; ++row) {
                QCOMPARE(s.slider.PixelToValue(row), value);
            }
        }
    }

    void mouse_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("actions"); // p press, m move, r release, each at a row
        QTest::addColumn<Posted>("posted");
        // Value 5's thumb spans rows 44..55, so a press at 55 grabs it without moving, and nothing
        // is posted.
        QTest::newRow("press on thumb does not jump") << 5 << "p55" << Posted{};
        QTest::newRow("grab kept, same value still posted")
            << 5 << "p55 m60" << Posted{{kMoving, 5}};
        // Row 60 is off value 0's thumb, so the thumb jumps to the value under the row, 6.
        QTest::newRow("press beside thumb jumps") << 0 << "p60" << Posted{{kMoving, 6}};
        // Pressing value 1's centre and moving one row crosses the boundary at row 15 in one
        // direction but not the other.
        QTest::newRow("one row up from 1") << 1 << "p14 m13" << Posted{{kMoving, 0}};
        QTest::newRow("one row down from 1") << 1 << "p14 m15" << Posted{{kMoving, 1}};
        // Row -40 clamps to 0 and row 500 clamps to 10; the later move to 400 is still 10 and
        // posts nothing more.
        QTest::newRow("beyond the ends clamps")
            << 5 << "p50 m-40 m500 m400" << Posted{{kMoving, 0}, {kMoving, 10}};
        // A press on value 3's centre with no move posts only the moved event on release.
        QTest::newRow("release posts moved") << 3 << "p32 r32" << Posted{{kMoved, 3}};
        QTest::newRow("moves after release ignored") << 3 << "p32 r32 m80" << Posted{{kMoved, 3}};
    }

    void mouse()
    {
        QFETCH(int, start);
        QFETCH(QString, actions);
        QFETCH(Posted, posted);
        LevelSlider s;
        s.slider.SetValue(start);
        for (const QString& action : actions.split(u' ')) {
            const int row = action.mid(1).toInt();
            const QChar kind = action[0];
            s.mouse(kind == u'p'   ? QEvent::MouseButtonPress
                    : kind == u'm' ? QEvent::MouseMove
                                   : QEvent::MouseButtonRelease,
                    row);
        }
        // Nothing has arrived before the flush, which shows the slider posts rather than sends.
        QVERIFY(s.parent.posted.isEmpty());
        QCOMPARE(s.delivered(), posted);
        QCOMPARE(s.parent.focusWidget(), &s.slider); // a press takes the focus
    }

    void keys_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("value");
        QTest::newRow("home") << 5 << int(Qt::Key_Home) << 0;
        QTest::newRow("end") << 5 << int(Qt::Key_End) << 10;
        QTest::newRow("page up clamps") << 5 << int(Qt::Key_PageUp) << 0;
        QTest::newRow("page down clamps") << 5 << int(Qt::Key_PageDown) << 10;
        QTest::newRow("up") << 5 << int(Qt::Key_Up) << 4;
        QTest::newRow("left") << 5 << int(Qt::Key_Left) << 4;
        QTest::newRow("down") << 5 << int(Qt::Key_Down) << 6;
        QTest::newRow("right") << 5 << int(Qt::Key_Right) << 6;
        QTest::newRow("up at the top still posts") << 0 << int(Qt::Key_Up) << 0;
    }

    void keys()
    {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, value);
        LevelSlider s;
        s.slider.SetValue(start);
        QTest::keyClick(&s.slider, Qt::Key(key));
        QCOMPARE(s.slider.Value(), value);
        // Each navigation key posts exactly one moved event, even when the value is already at an
        // end.
        QCOMPARE(s.delivered(), (Posted{{kMoved, value}}));
    }

    void otherKeysPostNothing()
    {
        LevelSlider s;
        s.slider.SetValue(4);
        QTest::keyClick(&s.slider, Qt::Key_A);
        QTest::keyClick(&s.slider, Qt::Key_Return);
        QCOMPARE(s.slider.Value(), 4);
        QCOMPARE(s.delivered(), Posted{});
    }

    void setValueClampsMinimumLast()
    {
        LevelSlider s;
        // With the minimum above the maximum, every value ends at 8, so the minimum is applied
        // after the maximum; setting values posts nothing.
        s.slider.SetRange(8, 3);
        for (int value : {-100, 5, 100}) {
            s.slider.SetValue(value);
            QCOMPARE(s.slider.Value(), 8);
        }
        QCOMPARE(s.delivered(), Posted{});
    }

    void degenerateSettingsStayDefined()
    {
        LevelSlider s;
        s.slider.SetRange(3, 3);
        // With equal ends, value 3 sits at the top centre, row 6, and any row maps back to 3.
        QCOMPARE(s.slider.ValueToPixel(3), 6);
        QCOMPARE(s.slider.PixelToValue(50), 3);

        // A control exactly as tall as its thumb leaves the thumb no travel.
        Parent parent;
        CBitmapSlider flat(kMicControl, &parent);
        flat.resize(10, 12);
        flat.SetVerticalAxis(true);
        flat.LoadThumbBitmap(QStringLiteral("THUMB"));
        // A thumb 12 rows tall in a 12-row control has no travel, yet the conversion still returns
        // 0.
        QCOMPARE(flat.PixelToValue(6), 0);
    }

    void thumbBeforeChannelUsesControlSize()
    {
        Parent parent;
        CBitmapSlider slider(kMicControl, &parent);
        slider.resize(20, 50);
        slider.SetVerticalAxis(true);
        slider.SetRange(0, 10);
        slider.LoadThumbBitmap(QStringLiteral("THUMB"));
        // Before a channel is loaded, travel follows the 50-row control, so value 10 sits at 50 -
        // 6 = 44; loading the channel resizes the control to 10 x 100, which moves it to 94.
        QCOMPARE(slider.ValueToPixel(10), 44);
        slider.LoadChannelBitmap(QStringLiteral("CHANNEL"));
        QCOMPARE(slider.size(), QSize(10, 100));
        QCOMPARE(slider.ValueToPixel(10), 94);
    }

    void drawsThroughKeyColours()
    {
        LevelSlider s;
        s.parent.setAutoFillBackground(true);
        QPalette red;
        red.setColor(QPalette::Window, Qt::red);
        s.parent.setPalette(red);
        s.parent.resize(30, 120);
        s.slider.move(10, 10);
        s.slider.SetValue(5); // thumb rows 44..55
        const QImage shot = s.parent.grab().toImage();
        const auto at = [&](int x, int y) {
            // Offsets by 10 for the slider's position in the parent and masks off alpha.
            return shot.pixelColor(10 + x, 10 + y).rgb() & 0xFFFFFF;
        };
        QCOMPARE(at(0, 20), 0xFF0000u); // channel key: parent shows
        QCOMPARE(at(4, 20), 0x808080u); // channel groove
        QCOMPARE(at(0, 44), 0xFF0000u); // thumb key over channel key
        QCOMPARE(at(1, 44), 0x0000FFu); // thumb
        QCOMPARE(at(9, 55), 0x0000FFu); // last thumb row, columns past 9 cut off
        QCOMPARE(at(4, 56), 0x808080u); // under the thumb again
    }
};

QTEST_MAIN(TestCBitmapSlider)
#include "tst_CBitmapSlider.moc"
