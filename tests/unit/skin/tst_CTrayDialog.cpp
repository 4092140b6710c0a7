/*
 * Tests CTrayDialog's tray behaviour with its shell notification swapped for a recording lambda,
 * so no real notification area is touched. The notify record is filled at construction and gets
 * its window handle only once the window exists. A minimize system command asks the shell to Add
 * the icon, and hides the window only if the shell agrees. A double click on the icon asks Delete,
 * and shows the window again only if that is accepted. Callback messages go to overridable
 * handlers chosen by the icon id in wParam and the mouse message in lParam, and destroying a
 * dialog whose icon is in the tray asks Delete once more.
 */
#include "skin/CTrayDialog.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// A dialog whose notification area is a log, answering as the test says. The log outlives the
// dialog, so what its destruction asks can be seen too.
struct Shell
{
    // Every message the dialog sent to the shell, in order, so a test can compare the whole
    // sequence.
    std::vector<CTrayDialog::NotifyMessage> calls;
    // A copy of the record that came with the latest message, used to check the window handle the
    // shell was given.
    CTrayDialog::NotifyIconData lastRecord;
    // What the fake shell answers to an Add (and to any message other than Delete); false makes
    // the dialog believe the icon never appeared.
    bool addSucceeds = true;
    bool deleteSucceeds = true;
};

// Each instance gets its own Shell, so rows of a data-driven test never see each other's calls.
class TrayDialog : public CTrayDialog
{
public:
    TrayDialog()
    {
        // The lambda captures the shared pointer by value. The default member initializer of shell
        // runs before this body even though it is declared later, so the capture is never null.
        // The copy also keeps the log alive after the dialog is gone.
        setShellNotifyForTesting([state = shell](NotifyMessage message,
                                                 const NotifyIconData& record) {
            state->calls.push_back(message);
            state->lastRecord = record;
            return message == NotifyMessage::Delete ? state->deleteSucceeds : state->addSucceeds;
        });
    }
    std::shared_ptr<Shell> shell = std::make_shared<Shell>();
};

// Records which of the icon's operations the callback message reached.
class DispatchDialog : public TrayDialog
{
public:
    // Names of the handlers hit, in call order; an empty list joins to "", which the dispatch rows
    // use for "nothing reached".
    QStringList reached;

protected:
    void TrayIconPressed(int, int) override { reached << "pressed"; }
    void TrayIconDoubleClicked(int, int) override { reached << "double"; }
    void TrayIconMenuRequested(int, int) override { reached << "menu"; }
    void TrayIconRightDoubleClicked(int, int) override { reached << "rdouble"; }
    void TrayIconHovered(int, int) override { reached << "hover"; }
};

using Message = CTrayDialog::NotifyMessage;

} // namespace

class tst_CTrayDialog : public QObject
{
    Q_OBJECT

private slots:
    // Before show() the record has no window; after it, hWnd follows winId().
    void recordIsSetUpAndCompletedWhenTheWindowExists()
    {
        TrayDialog dialog;
        const CTrayDialog::NotifyIconData& nid = dialog.notifyIconData();
        // The exact sizes and ids are what the dialog writes at construction; only NIF_MESSAGE is
        // flagged until an icon or tip is set.
        QCOMPARE(nid.cbSize, 952u);
        QCOMPARE(nid.hWnd, WId(0));
        QCOMPARE(nid.uID, 1u);
        QCOMPARE(nid.uFlags, CTrayDialog::NIF_MESSAGE);
        QCOMPARE(nid.uCallbackMessage, 1025u);
        QVERIFY(nid.hIcon.isNull());
        QVERIFY(nid.szTip.isEmpty());
        QVERIFY(!dialog.isIconInTray());
        QVERIFY(!dialog.trayMenu());

        // Showing creates the native window, which is when the record's hWnd gets its value.
        dialog.show();
        QVERIFY(dialog.winId() != 0);
        QCOMPARE(nid.hWnd, dialog.winId());

        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::red);
        dialog.TraySetIcon(QIcon(pixmap));
        // Setting the tip to the same empty text still adds NIF_TIP, so the flag tracks the call
        // rather than a change of value.
        dialog.TraySetToolTip(nid.szTip);
        QCOMPARE(nid.uFlags,
                 CTrayDialog::NIF_MESSAGE | CTrayDialog::NIF_ICON | CTrayDialog::NIF_TIP);
        QVERIFY(!nid.hIcon.isNull());
        // Setting the icon and tip while nothing is in the tray must not reach the shell.
        QVERIFY(dialog.shell->calls.empty());
    }

    // A minimize through showMinimized, not the system command, leaves the window on the taskbar
    // and never touches the shell.
    void plainMinimizeGoesToTheTaskbarWithoutAnIcon()
    {
        auto dialog = std::make_unique<TrayDialog>();
        dialog->show();
        dialog->showMinimized();
        QTRY_VERIFY(dialog->isMinimized());
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isIconInTray());
        // The dialog owns a QSystemTrayIcon child, and it stays hidden here.
        QVERIFY(!dialog->findChild<QSystemTrayIcon*>()->isVisible());
        // The shared log is copied out so it can still be read after the dialog is destroyed.
        const auto shell = dialog->shell;
        dialog.reset();
        // No icon was added, so destruction has nothing to delete.
        QVERIFY(shell->calls.empty());
    }

    void minimizeCommandHidesIntoTheTray_data()
    {
        QTest::addColumn<quint32>("command");
        QTest::addColumn<bool>("addSucceeds");
        QTest::addColumn<bool>("inTray");
        // Plain minimize: the shell accepts, so the icon is in the tray and the window is hidden.
        QTest::newRow("minimize") << quint32(0xF020) << true << true;
        // Only the top 12 bits name the command: 0xF022 & 0xFFF0 = 0xF020, so this still
        // minimizes.
        QTest::newRow("minimize, low bits set") << quint32(0xF022) << true << true;
        // The shell refuses the Add: the window stays visible and the dialog does not think it is
        // in the tray.
        QTest::newRow("the shell refuses") << quint32(0xF020) << false << false;
        // 0xF030 & 0xFFF0 = 0xF030, not a minimize, so the shell hears nothing.
        QTest::newRow("not a minimize") << quint32(0xF030) << true << false;
    }
    void minimizeCommandHidesIntoTheTray()
    {
        QFETCH(quint32, command);
        QFETCH(bool, addSucceeds);
        QFETCH(bool, inTray);
        TrayDialog dialog;
        dialog.shell->addSucceeds = addSucceeds;
        dialog.show();
        dialog.OnSysCommand(command);
        QCOMPARE(dialog.isIconInTray(), inTray);
        QCOMPARE(dialog.isVisible(), !inTray);
        // Mirrors the dialog's own masking to predict whether an Add is sent.
        const bool asked = (command & 0xFFF0) == 0xF020;
        QCOMPARE(dialog.shell->calls, asked ? std::vector{Message::Add} : std::vector<Message>{});
        if (asked)
            QCOMPARE(dialog.shell->lastRecord.hWnd, dialog.winId());

        // A second minimize while the icon is there asks the shell nothing.
        dialog.shell->calls.clear();
        // Only when the icon is already in the tray does the repeat prove that no second Add is
        // sent.
        if (inTray) {
            dialog.OnSysCommand(command);
            QVERIFY(dialog.shell->calls.empty());
        }
    }

    void callbackMessageDispatch_data()
    {
        // wParam carries the icon id and lParam the mouse or key message; only id 1 matches the
        // record's uID.
        QTest::addColumn<quintptr>("wParam");
        QTest::addColumn<qintptr>("lParam");
        QTest::addColumn<QString>("reached");
        // Both the context menu key and a right button press open the menu.
        QTest::newRow("context menu key") << quintptr(1) << qintptr(0x7B) << "menu";
        QTest::newRow("right down") << quintptr(1) << qintptr(0x204) << "menu";
        QTest::newRow("move") << quintptr(1) << qintptr(0x200) << "hover";
        QTest::newRow("left down") << quintptr(1) << qintptr(0x201) << "pressed";
        QTest::newRow("left double") << quintptr(1) << qintptr(0x203) << "double";
        QTest::newRow("right double") << quintptr(1) << qintptr(0x206) << "rdouble";
        // Button-up events and the middle button reach no handler.
        QTest::newRow("left up") << quintptr(1) << qintptr(0x202) << "";
        QTest::newRow("right up") << quintptr(1) << qintptr(0x205) << "";
        QTest::newRow("middle down") << quintptr(1) << qintptr(0x207) << "";
        // A message for another icon id, or for id 0, is ignored whatever lParam says.
        QTest::newRow("another icon") << quintptr(2) << qintptr(0x203) << "";
        QTest::newRow("no icon") << quintptr(0) << qintptr(0x201) << "";
    }
    void callbackMessageDispatch()
    {
        QFETCH(quintptr, wParam);
        QFETCH(qintptr, lParam);
        QFETCH(QString, reached);
        DispatchDialog dialog;
        // The notify handler returns 0 for every row, whether it handled the message or not.
        QCOMPARE(dialog.OnTrayNotify(wParam, lParam), qintptr(0));
        QCOMPARE(dialog.reached.join(','), reached);
    }

    void doubleClickRestoresFromTheTray_data()
    {
        QTest::addColumn<bool>("deleteSucceeds");
        QTest::newRow("icon removed") << true;
        QTest::newRow("icon stays") << false;
    }
    // Restoring depends on the shell's answer to Delete: if it refuses, the icon stays and the
    // window stays hidden.
    void doubleClickRestoresFromTheTray()
    {
        QFETCH(bool, deleteSucceeds);
        TrayDialog dialog;
        dialog.shell->deleteSucceeds = deleteSucceeds;
        dialog.show();
        dialog.OnSysCommand(CTrayDialog::SC_MINIMIZE);
        QVERIFY(dialog.isIconInTray());
        dialog.shell->calls.clear();
        // Sent the way the shell would, with the icon id 1 the record uses.
        dialog.OnTrayNotify(1, CTrayDialog::WM_LBUTTONDBLCLK);
        QCOMPARE(dialog.shell->calls, std::vector{Message::Delete});
        QCOMPARE(dialog.isIconInTray(), !deleteSucceeds);
        QCOMPARE(dialog.isVisible(), deleteSucceeds);

        // Not in the tray: a double click does nothing at all.
        if (deleteSucceeds) {
            // Once restored, a double click finds no icon in the tray and sends nothing.
            dialog.shell->calls.clear();
            dialog.OnTrayNotify(1, CTrayDialog::WM_LBUTTONDBLCLK);
            QVERIFY(dialog.shell->calls.empty());
        }
    }

    void destroyingRemovesAnIconThatIsInTheTray()
    {
        // Heap-allocated so it can be destroyed mid-test while the shared log is kept.
        auto dialog = std::make_unique<TrayDialog>();
        dialog->show();
        dialog->OnSysCommand(CTrayDialog::SC_MINIMIZE);
        const auto shell = dialog->shell;
        shell->calls.clear();
        dialog.reset();
        // Destruction while in the tray sends exactly one Delete.
        QCOMPARE(shell->calls, std::vector{Message::Delete});
    }

    // The menu shown is the first submenu of the given menu, and the index passed with it chooses
    // the submenu's default action.
    void menuRequestShowsTheFirstSubmenuWithItsDefault()
    {
        TrayDialog dialog;
        // With no menu set, a right button press must do nothing rather than fail.
        dialog.OnTrayNotify(1, CTrayDialog::WM_RBUTTONDOWN); // no menu: nothing happens

        auto menu = std::make_unique<QMenu>();
        menu->addAction("not a submenu");
        QMenu* submenu = menu->addMenu("Tray");
        submenu->addAction("Open");
        QAction* second = submenu->addAction("Exit");
        // Ownership of the menu moves to the dialog; index 1 is "Exit", the second item of the
        // submenu.
        dialog.TraySetMenu(std::move(menu), 1);
        // The plain action at the top level is skipped; the submenu "Tray" is what pops up.
        dialog.OnTrayNotify(1, CTrayDialog::WM_CONTEXTMENU);
        QTRY_VERIFY(submenu->isVisible());
        QCOMPARE(submenu->defaultAction(), second);
        // Closed so the popup does not outlive the test.
        submenu->close();
    }
};

QTEST_MAIN(tst_CTrayDialog)
#include "tst_CTrayDialog.moc"
