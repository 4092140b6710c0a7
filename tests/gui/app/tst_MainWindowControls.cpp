// The main window's controls, look, menu and keys, offscreen, with the real library idle.
#include "PhoneTestSupport.h"

#include "records/AccountFile.h"
#include "skin/CBitmapSlider.h"
#include "skin/CKorvelEdit.h"
#include "skin/SliderEvent.h"
#include "telephony/LevelMapping.h"
#include "windows/CAboutDlg.h"
#include "windows/CCalllist.h"
#include "windows/CPhonebook.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
// The control id of the number box, used by numberBox() and the key tests.
constexpr int kNumberBox = 1025;
}

class MainWindowControlsTest : public QObject
{
    Q_OBJECT

private:
    CKorvelEdit* numberBox() const
    {
        // Assumes the control with this id is a CKorvelEdit; the cast does no check.
        return static_cast<CKorvelEdit*>(m_b->dlg->GetDlgItem(kNumberBox));
    }
    // The windows classes carry no meta-object of their own, so findChildren cannot tell them.
    template <typename Window> QList<Window*> childrenOf() const
    {
        QList<Window*> found;
        // Only direct children of the window are searched, and dynamic_cast keeps those of the
        // requested type.
        for (QObject* child : m_b->dlg->children()) {
            if (auto* window = dynamic_cast<Window*>(child))
                found << window;
        }
        return found;
    }
    QStringList dtmf() const { return m_b->library.callsStartingWith({"sendDtmf"}); }

    std::unique_ptr<MainWindowBench> m_b;

private slots:
    void init()
    {
        // Each test gets a new bench, so the scratch directory and message-box answers are set
        // before the window is built.
        m_b = std::make_unique<MainWindowBench>();
        m_b->dlg = std::make_unique<CQUENDRIXDlg>(
            TestServices(m_b->library, m_b->sounds, [](CQUENDRIXDlg&) { return true; }));
        QVERIFY(m_b->dlg->OnInitDialog());
        m_b->dlg->show();
        // The tests below check geometry, focus and visibility, so they need the window actually
        // exposed.
        QVERIFY(QTest::qWaitForWindowExposed(m_b->dlg.get()));
        // Clears the start-up calls (initialize, callback, thread and level reads), so each test
        // sees only the calls it causes.
        m_b->library.calls.clear();
    }

    // Destroying the bench removes the window, shuts the library down and restores the working
    // directory.
    void cleanup() { m_b.reset(); }

    void controlsAtTheirPixelPositions_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QRect>("rect");
        // Template units times 6/4 and 13/8, rounded; bitmap buttons and sliders take the
        // size of their bitmaps.
        QTest::newRow("background") << 1000 << QRect(0, 0, 301, 500);
        QTest::newRow("number box") << 1025 << QRect(95, 166, 120, 20);
        QTest::newRow("registration") << 1028 << QRect(35, 83, 170, 18);
        QTest::newRow("call status") << 1029 << QRect(36, 109, 122, 23);
        QTest::newRow("timer") << 1030 << QRect(185, 114, 59, 13);
        // The on-hold label sits almost where the registration line is, because it takes that
        // line's place while a call is held.
        QTest::newRow("on hold") << 1079 << QRect(35, 85, 59, 13);
        // Both sliders are 10 by 100 pixels, the size of their bitmaps.
        QTest::newRow("mic") << 1076 << QRect(246, 343, 10, 100);
        QTest::newRow("speaker") << 1075 << QRect(50, 345, 10, 100);
        QTest::newRow("call") << 1001 << QRect(27, 198, 33, 32);
        QTest::newRow("hang up") << 1002 << QRect(242, 200, 32, 32);
        QTest::newRow("one") << 1003 << QRect(81, 328, 46, 32);
        QTest::newRow("two") << 1004 << QRect(126, 328, 47, 32);
        QTest::newRow("pound") << 1014 << QRect(174, 432, 46, 31);
        QTest::newRow("login") << 1024 << QRect(107, 197, 89, 39);
        QTest::newRow("back") << 1026 << QRect(219, 167, 23, 20);
        QTest::newRow("minimize") << 1042 << QRect(191, 36, 38, 14);
        QTest::newRow("close") << 1049 << QRect(231, 36, 39, 14);
        QTest::newRow("feedback") << 1065 << QRect(212, 265, 37, 32);
    }
    void controlsAtTheirPixelPositions()
    {
        QFETCH(int, id);
        QFETCH(QRect, rect);
        QWidget* control = m_b->dlg->GetDlgItem(id);
        QVERIFY(control);
        // geometry() is relative to the window, so these are positions inside the 301 by 500
        // background.
        QCOMPARE(control->geometry(), rect);
    }

    void windowLook()
    {
        QCOMPARE(m_b->dlg->windowTitle(), QStringLiteral("KORVEL IAXQUENDRIX"));
        QVERIFY(!m_b->dlg->windowIcon().isNull());
        QVERIFY(m_b->dlg->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(m_b->dlg->size(), QSize(301, 500));
        QCOMPARE(numberBox()->EditBackColour(), QColor(246, 242, 242));
        QCOMPARE(numberBox()->EditTextColour(), QColor(Qt::black));
        QCOMPARE(numberBox()->font().pixelSize(), 13);
        QCOMPARE(numberBox()->font().families().value(0), QStringLiteral("Verdana"));
        for (int id : {1028, 1029, 1030, 1079})
            QCOMPARE(m_b->dlg->GetDlgItem(id)->font().pixelSize(), 16);
        // This text stays until a registration reply arrives.
        QCOMPARE(qobject_cast<QLabel*>(m_b->dlg->GetDlgItem(1028))->text(),
                 QStringLiteral("REGISTRING........"));
        QVERIFY(!m_b->dlg->GetDlgItem(1079)->isVisible());
        // The icon goes into the tray record, which is never shown.
        const CTrayDialog::NotifyIconData& tray = m_b->dlg->notifyIconData();
        QVERIFY(!tray.hIcon.isNull());
        // The icon and tip flags are both set even though the tip text is empty.
        QCOMPARE(tray.uFlags & (CTrayDialog::NIF_ICON | CTrayDialog::NIF_TIP),
                 CTrayDialog::NIF_ICON | CTrayDialog::NIF_TIP);
        QVERIFY(tray.szTip.isEmpty());
    }

    void tabOrderFollowsTheTemplate()
    {
        // The controls that take Tab focus, in the order Tab should visit them, starting from the
        // number box.
        const QList<int> expected{1025, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008,
                                  1009, 1010, 1011, 1012, 1013, 1014, 1020, 1022, 1024,
                                  1026, 1027, 1042, 1045, 1049, 1056, 1065};
        QList<int> order;
        QWidget* widget = m_b->dlg->GetDlgItem(1025);
        // The guard of 200 steps ends the walk if the circular focus chain never reaches every
        // expected id. Widgets without Tab focus, or not in the list, are passed over.
        for (int guard = 0; guard < 200 && order.size() < expected.size(); ++guard) {
            if (widget->focusPolicy() & Qt::TabFocus) {
                for (int id : expected) {
                    if (m_b->dlg->GetDlgItem(id) == widget)
                        order << id;
                }
            }
            widget = widget->nextInFocusChain();
        }
        QCOMPARE(order, expected);
    }

    void startLevelsComeFromTheLibrary()
    {
        auto* mic = static_cast<CBitmapSlider*>(m_b->dlg->GetDlgItem(1076));
        auto* speaker = static_cast<CBitmapSlider*>(m_b->dlg->GetDlgItem(1075));
        // Both sliders start at the library's current levels, mapped onto positions 0 to 10.
        QCOMPARE(mic->Value(), LevelToSliderPosition(iaxc_input_level_get(), 0, 10));
        QCOMPARE(speaker->Value(), LevelToSliderPosition(iaxc_output_level_get(), 0, 10));
    }

    void slidersSetLevelsWhileDragged()
    {
        // Position 3 on the mic gives setInputLevel 0.7, 0 on the speaker gives 1, and 10 on the
        // mic gives 0: both sliders map position p to (10 - p) / 10.
        QCoreApplication::postEvent(m_b->dlg.get(), new SliderEvent(WM_SLIDER_MOVING, 1076, 3));
        QCoreApplication::postEvent(m_b->dlg.get(), new SliderEvent(WM_SLIDER_MOVING, 1075, 0));
        QCoreApplication::postEvent(m_b->dlg.get(), new SliderEvent(WM_SLIDER_MOVING, 1076, 10));
        // Id 1077 is neither slider, so this event causes no library call.
        QCoreApplication::postEvent(m_b->dlg.get(), new SliderEvent(WM_SLIDER_MOVING, 1077, 5));
        // A finished move sets no level; only moving events do, which is why 7 never appears in
        // the expected list.
        QCoreApplication::postEvent(m_b->dlg.get(), new SliderEvent(WM_SLIDER_MOVED, 1076, 7));
        QCoreApplication::processEvents();
        QCOMPARE(m_b->library.calls,
                 QStringList({"setInputLevel 0.7", "setOutputLevel 1", "setInputLevel 0"}));
        // The last mic event, at position 10, leaves the input level at 0.
        QCOMPARE(iaxc_input_level_get(), 0.0F);
        QCOMPARE(iaxc_output_level_get(), 1.0F);
    }

    void keypadSendsPlaysAndAppends()
    {
        // In order, these are keypad buttons 1, 2, pound, star and 0, as the expected texts below
        // show.
        for (int id : {1003, 1004, 1014, 1012, 1013})
            ClickControl(*m_b->dlg, id);
        QCOMPARE(numberBox()->text(), QStringLiteral("12#*0"));
        QCOMPARE(dtmf(), QStringList({"sendDtmf 1", "sendDtmf 2", "sendDtmf #", "sendDtmf *",
                                      "sendDtmf 0"}));
        // Each press plays its tone once; the # and * files are named "pound" and "star".
        QCOMPARE(m_b->sounds.played, QStringList({"Dtmf-1.wav", "Dtmf-2.wav", "Dtmf-pound.wav",
                                                  "Dtmf-star.wav", "Dtmf-0.wav"}));
    }

    void digitKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("digit");
        QTest::newRow("main 5") << int(Qt::Key_5) << 0 << "5"
                                << "5";
        QTest::newRow("main 0") << int(Qt::Key_0) << 0 << "0"
                                << "0";
        QTest::newRow("keypad 7") << int(Qt::Key_7) << int(Qt::KeypadModifier) << "7"
                                  << "7";
        QTest::newRow("star") << int(Qt::Key_Asterisk) << 0 << "*"
                              << "*";
        QTest::newRow("pound") << int(Qt::Key_NumberSign) << int(Qt::ShiftModifier) << "#"
                               << "#";
    }
    void digitKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(QString, digit);
        numberBox()->setFocus();
        QTest::keyClick(numberBox(), static_cast<Qt::Key>(key),
                        static_cast<Qt::KeyboardModifiers>(modifiers));
        QCOMPARE(numberBox()->text(), text);
        // Each key sends exactly one DTMF digit and plays one tone.
        QCOMPARE(dtmf(), QStringList{"sendDtmf " + digit});
        QCOMPARE(m_b->sounds.played.size(), 1);

        // Typed on a keypad button: the digit is sent and the focus moves, the box stays.
        numberBox()->clear();
        QWidget* button = m_b->dlg->GetDlgItem(1003);
        button->setFocus();
        // The same key is pressed again, now with a keypad button focused instead of the number
        // box.
        QTest::keyClick(button, static_cast<Qt::Key>(key),
                        static_cast<Qt::KeyboardModifiers>(modifiers));
        QCOMPARE(dtmf().size(), 2); // once, though the key climbs from the button to the window
        QVERIFY(numberBox()->hasFocus());
        // The key pressed on the button does not type into the box.
        QCOMPARE(numberBox()->text(), QString());
    }

    void otherKeysAreLeftAlone()
    {
        numberBox()->setFocus();
        // Letters go into the box as normal text but send no DTMF.
        QTest::keyClicks(numberBox(), QStringLiteral("ab"));
        QCOMPARE(numberBox()->text(), QStringLiteral("ab"));
        QVERIFY(dtmf().isEmpty());
    }

    void enterCallsFromTheNumberBox()
    {
        numberBox()->setFocus();
        QTest::keyClick(numberBox(), Qt::Key_Return); // empty box: nothing
        QVERIFY(m_b->library.calls.isEmpty());
        QVERIFY(m_b->boxes.texts.isEmpty());
        numberBox()->setText(QStringLiteral("201"));
        // Enter pressed on a keypad button still dials the number box. Since the phone is not
        // registered, it only shows the message.
        QTest::keyClick(m_b->dlg->GetDlgItem(1003), Qt::Key_Enter);
        QCOMPARE(m_b->boxes.texts, QStringList{"You are not registered"});
        QCOMPARE(m_b->library.calls, QStringList{"selectCall 0"});
        QVERIFY(m_b->dlg->isVisible());
    }

    // The dial string comes from the account file as it is now; the number box only takes the
    // number when it is empty.
    void placeCallDialString_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("boxBefore");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("dial");
        QTest::addColumn<QString>("boxAfter");
        QTest::newRow("empty password") << true << ""
                                        << "201"
                                        << "100:@127.0.0.1:9/201"
                                        << "201";
        // Without an account file every part is empty, which leaves only the separators: ":@/201".
        QTest::newRow("no account file") << false << ""
                                         << "201"
                                         << ":@/201"
                                         << "201";
        // The number is passed through unchanged, spaces and letters included, and the non-empty
        // box keeps its "555".
        QTest::newRow("typed text stays") << true << "555"
                                          << "2 0a"
                                          << "100:@127.0.0.1:9/2 0a"
                                          << "555";
    }
    void placeCallDialString()
    {
        QFETCH(bool, saved);
        QFETCH(QString, boxBefore);
        QFETCH(QString, number);
        QFETCH(QString, dial);
        QFETCH(QString, boxAfter);
        if (saved)
            QVERIFY(SaveAccount({QStringLiteral("100"), QString(), QStringLiteral("127.0.0.1:9")})
                        .ok());
        // Set directly so PlaceCall gets past the not-registered check.
        m_b->dlg->phone().m_bRegistered = 1;
        numberBox()->setText(boxBefore);
        (void)m_b->dlg->PlaceCall(number);
        const QStringList placed = m_b->library.callsStartingWith({"call"});
        QCOMPARE(placed.size(), 1);
        // The call number the library returns is not fixed, so only the text before " -> " is
        // checked.
        QVERIFY2(placed[0].startsWith("call " + dial + " -> "), qPrintable(placed[0]));
        QCOMPARE(numberBox()->text(), boxAfter);
        // The number as passed is kept as the last number, not the text in the box.
        QCOMPARE(m_b->dlg->phone().m_strLastNumber, number);
        QCOMPARE(qobject_cast<QLabel*>(m_b->dlg->GetDlgItem(1029))->text(),
                 QStringLiteral("Calling in progress....."));
    }

    void backAndClear()
    {
        struct Case
        {
            QString before;
            QString after;
        };
        // Back removes one character; on an empty box it does nothing.
        for (const Case& c : {Case{"123", "12"}, Case{"1", ""}, Case{"", ""}}) {
            numberBox()->setText(c.before);
            m_b->dlg->OnBack();
            QCOMPARE(numberBox()->text(), c.after);
        }
        numberBox()->setText(QStringLiteral("123"));
        // Control 1027 clears the whole box.
        ClickControl(*m_b->dlg, 1027);
        QCOMPARE(numberBox()->text(), QString());
    }

    void hangUpWithoutACallStillAsksTheLibrary()
    {
        numberBox()->setText(QStringLiteral("99"));
        ClickControl(*m_b->dlg, 1002);
        QCOMPARE(numberBox()->text(), QString());
        // Even with no call, hang-up clears the box and still sends rejectCall to the library.
        QCOMPARE(m_b->library.calls, QStringList{"rejectCall"});
    }

    void escapeOnAFocusedSliderKeepsTheWindow()
    {
        QWidget* slider = m_b->dlg->GetDlgItem(1076);
        slider->setFocus();
        // Escape while a slider has focus must not close the window.
        QTest::keyClick(slider, Qt::Key_Escape);
        QVERIFY(m_b->dlg->isVisible());
        QTest::keyClick(slider, Qt::Key_Home); // moves the thumb, not the level
        QCOMPARE(static_cast<CBitmapSlider*>(slider)->Value(), 0);
        QCoreApplication::processEvents();
        // Even after the queued events run, moving the thumb with a key sets no level.
        QVERIFY(m_b->library.callsStartingWith({"setInputLevel"}).isEmpty());
    }

    void menuOnTheBodyEndsWithAbout()
    {
        QMenu* menu = m_b->dlg->SystemMenu();
        QVERIFY(menu);
        const QList<QAction*> actions = menu->actions();
        QVERIFY(actions.size() >= 2);
        QCOMPARE(actions.last()->text(), QStringLiteral("&About QUENDRIX..."));
        // The entry just before About must be a separator.
        QVERIFY(actions[actions.size() - 2]->isSeparator());

        // Both a right-click on the window body and Alt+Space on a focused button open the same
        // menu.
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(150, 20),
                                     m_b->dlg->mapToGlobal(QPoint(150, 20)));
        QCoreApplication::sendEvent(m_b->dlg.get(), &rightClick);
        QTRY_VERIFY(menu->isVisible());
        menu->hide();
        QTest::keyClick(m_b->dlg->GetDlgItem(1003), Qt::Key_Space, Qt::AltModifier);
        QTRY_VERIFY(menu->isVisible());
        menu->hide();
        QVERIFY(m_b->dlg->isVisible());
    }

    void aboutFromTheMenu()
    {
        QString title;
        // A zero-delay timer runs inside the About dialog's modal loop, so it can read the title
        // and close the dialog; without it, trigger() would block until the dialog closed.
        QTimer::singleShot(0, [&title] {
            if (auto* about = dynamic_cast<CAboutDlg*>(QApplication::activeModalWidget())) {
                title = about->windowTitle();
                about->reject();
            }
        });
        m_b->dlg->SystemMenu()->actions().last()->trigger();
        QCOMPARE(title, QStringLiteral("About QUENDRIX"));
    }

    void phonebookIsMadeOnceAndShown()
    {
        // The phonebook is created hidden at start-up as a child of the window.
        QVERIFY(g_pPhonebook);
        QCOMPARE(g_pPhonebook->parentWidget(), m_b->dlg.get());
        QVERIFY(!g_pPhonebook->isVisible());
        ClickControl(*m_b->dlg, 1022);
        QVERIFY(g_pPhonebook->isVisible());
        CPhonebook* const first = g_pPhonebook;
        ClickControl(*m_b->dlg, 1022);
        // A second press shows the same phonebook instead of making a new one.
        QCOMPARE(g_pPhonebook, first);
        QCOMPARE(childrenOf<CPhonebook>().size(), 1);
    }

    void everyRecentCallsPressOpensAnotherWindow()
    {
        // Unlike the phonebook, each press creates a new recent-calls window; g_pCallList points
        // at one of them.
        for (int press = 0; press < 3; ++press)
            ClickControl(*m_b->dlg, 1045);
        const QList<CCalllist*> windows = childrenOf<CCalllist>();
        QCOMPARE(windows.size(), 3);
        for (CCalllist* window : windows)
            QVERIFY(window->isVisible());
        QVERIFY(windows.contains(g_pCallList));
    }

    void pictureForTheDocs()
    {
        const QString dir = qEnvironmentVariable("QUENDRIX_SCREENSHOT_DIR");
        // Runs only when a screenshot directory is given, so normal test runs skip it.
        if (dir.isEmpty())
            QSKIP("only takes a picture for the documentation");
        numberBox()->setText(QStringLiteral("echo"));
        // An acknowledged registration, so the picture shows the registered status.
        m_b->dlg->phone().OnRegistrationEvent(IAXC_REGISTRATION_REPLY_ACK);
        QImage picture = m_b->dlg->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                // The mask ignores alpha. Pixels in this key colour are set to 0, which makes them
                // fully transparent.
                if ((picture.pixel(x, y) & 0xFFFFFF) == 0xFF30FF) // outside the outline
                    picture.setPixel(x, y, 0);
            }
        }
        QVERIFY(picture.save(QDir(dir).filePath(QStringLiteral("main.png"))));
    }

    void minimizeButton()
    {
        ClickControl(*m_b->dlg, 1042);
        QVERIFY(m_b->dlg->isMinimized());
        // Minimizing makes no library call.
        QVERIFY(m_b->library.calls.isEmpty());
        m_b->dlg->showNormal();
        m_b->dlg->SystemMenu()->actions().first()->trigger(); // the menu's Minimize
        QVERIFY(m_b->dlg->isMinimized());
        // Minimizing from the menu does not put the icon in the tray.
        QVERIFY(!m_b->dlg->isIconInTray());
    }
};

QTEST_MAIN(MainWindowControlsTest)
#include "tst_MainWindowControls.moc"
