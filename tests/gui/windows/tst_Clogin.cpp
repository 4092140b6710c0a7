/*
 * Drives the skinned login dialog through a WindowsTestBench, which supplies a recording phone, a
 * message list and the account file, and checks the dialog against its template. Each test builds
 * its own bench and a Clogin on bench.phone. Confirming must save the three boxes to the account
 * file and then make two phone calls in a fixed order. Every way of cancelling must leave both the
 * phone's call list and the file's bytes untouched.
 */
#include "windows/Clogin.h"

#include "WindowsTestKit.h"
#include "records/AccountFile.h"

#include <QLineEdit>

class TestClogin : public QObject
{
    Q_OBJECT

private slots:
    // Each row names a child widget by its object name and gives the exact geometry it must have
    // in the dialog's coordinates, so a moved or resized control fails only its own row.
    void controlsStandAtTheirTemplatePlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("server") << "m_editServer" << QRect(101, 63, 113, 20);
        QTest::newRow("user") << "m_editUser" << QRect(102, 94, 113, 20);
        QTest::newRow("password") << "m_editPassword" << QRect(102, 132, 113, 20);
        // Buttons take their released image's size.
        QTest::newRow("login") << "cmdllogin" << QRect(60, 203, 43, 21);
        QTest::newRow("cancel") << "cmdccancel" << QRect(159, 205, 49, 18);
        QTest::newRow("background") << "picture1035" << QRect(0, 0, 250, 250);
    }

    // QVERIFY returns from the row as soon as no child has the name, so a renamed widget reports
    // as missing instead of being dereferenced as null.
    void controlsStandAtTheirTemplatePlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        WindowsTestBench bench;
        Clogin login(bench.phone);
        const auto* control = login.findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), geometry);
    }

    // The window must be the 250 by 250 picture and be centred on its screen. Its mask must be
    // neither empty nor the whole rectangle, so part of the square is clipped away.
    void opensCentredInTheBitmapOutline()
    {
        WindowsTestBench bench;
        Clogin login(bench.phone);
        QVERIFY(showActive(login));
        QCOMPARE(login.size(), QSize(250, 250));
        QCOMPARE(login.geometry().center(), login.screen()->geometry().center());
        QVERIFY(!login.mask().isEmpty());
        QVERIFY(login.mask() != QRegion(login.rect()));
        verifyButtonRoles(login, {"cmdllogin", "cmdccancel"});
    }

    void opensWithTheSavedAccountAndTheFocusInTheServerBox()
    {
        WindowsTestBench bench;
        // The account is saved before the dialog is constructed, because the boxes are expected to
        // be filled at construction.
        QVERIFY(SaveAccount({"alice", "s3cret", "pbx.local"}).ok());
        Clogin login(bench.phone);
        QVERIFY(showActive(login));
        auto* server = login.findChild<QLineEdit*>("m_editServer");
        auto* password = login.findChild<QLineEdit*>("m_editPassword");
        QCOMPARE(login.findChild<QLineEdit*>("m_editUser")->text(), "alice");
        QCOMPARE(password->text(), "s3cret");
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QCOMPARE(server->text(), "pbx.local");
        // Focus starts in the server box even though the server box comes last in the tab walk
        // below.
        QCOMPARE(QApplication::focusWidget(), server);
        // Tab follows the template: the three boxes, then the two buttons, and round again.
        const QList<QWidget*> expected{login.findChild<QWidget*>("m_editUser"), password,
                                       login.findChild<QWidget*>("cmdllogin"),
                                       login.findChild<QWidget*>("cmdccancel"), server};
        QCOMPARE(tabWalk(login, 5), expected);
    }

    // With no account saved, all three boxes stay empty and no message is posted, so a missing
    // file is not treated as an error.
    void missingAccountFileOpensEmptyBoxes()
    {
        WindowsTestBench bench;
        Clogin login(bench.phone);
        for (const char* name : {"m_editServer", "m_editUser", "m_editPassword"}) {
            QVERIFY(login.findChild<QLineEdit*>(name)->text().isEmpty());
        }
        QVERIFY(bench.messages.isEmpty());
    }

    // The login button and Enter on any box or button confirm alike.
    void confirmingSavesThenRegistersBothAccounts_data()
    {
        // focus names the widget that takes focus, and click chooses a mouse click on it instead
        // of Return. Return is also tried on the cancel button, and that row still expects the
        // dialog to accept.
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("click");
        QTest::newRow("login button click") << "cmdllogin" << true;
        for (const char* name :
             {"m_editServer", "m_editUser", "m_editPassword", "cmdllogin", "cmdccancel"}) {
            // The row names read, for example, "Enter on m_editUser".
            QTest::newRow(qPrintable(QStringLiteral("Enter on %1").arg(name))) << name << false;
        }
    }

    void confirmingSavesThenRegistersBothAccounts()
    {
        QFETCH(QString, focus);
        QFETCH(bool, click);
        WindowsTestBench bench;
        Clogin login(bench.phone);
        QVERIFY(showActive(login));
        // The text is typed as key events, so the values reach the boxes as a user's would. The
        // password contains a space to show that it is kept exactly as typed.
        QTest::keyClicks(login.findChild<QLineEdit*>("m_editServer"), "10.0.0.5");
        QTest::keyClicks(login.findChild<QLineEdit*>("m_editUser"), "bob");
        QTest::keyClicks(login.findChild<QLineEdit*>("m_editPassword"), "pw 1");
        auto* target = login.findChild<QWidget*>(focus);
        target->setFocus();
        if (click) {
            QTest::mouseClick(target, Qt::LeftButton);
        } else {
            QTest::keyClick(target, Qt::Key_Return);
        }
        QCOMPARE(login.result(), QDialog::Accepted);
        QVERIFY(!login.isVisible());
        // The text-file account is registered before the account taken from the boxes. Its
        // arguments come in the order user, password, server, which is not the order the boxes
        // were typed in.
        const QStringList expected{"RegisterTextFileAccount", "RegisterAccount(bob,pw 1,10.0.0.5)"};
        QCOMPARE(bench.phone.calls, expected);
        const AccountRecord saved{"bob", "pw 1", "10.0.0.5"};
        // LoadAccount must give back the same record, field for field.
        QCOMPARE(LoadAccount(AccountFileName), saved);
        // The password is never kept in clear.
        QVERIFY(!WindowsTestBench::readFile(AccountFileName).contains("pw 1"));
    }

    // OnLogin is called directly, without showing the dialog. Empty boxes are not refused: the
    // register call gets three empty arguments, and the saved record equals a default
    // AccountRecord.
    void emptyBoxesAreSavedAndRegisteredAsTheyAre()
    {
        WindowsTestBench bench;
        Clogin login(bench.phone);
        login.OnLogin();
        QCOMPARE(bench.phone.calls.last(), "RegisterAccount(,,)");
        QCOMPARE(LoadAccount(AccountFileName), AccountRecord{});
    }

    void cancellingLeavesAccountAndPhoneAlone_data()
    {
        // how selects the way of cancelling: 0 for the cancel button, 1 for Escape on the focused
        // widget, 2 for a close request.
        QTest::addColumn<int>("how");
        QTest::newRow("cancel button") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("close request") << 2;
    }

    void cancellingLeavesAccountAndPhoneAlone()
    {
        QFETCH(int, how);
        WindowsTestBench bench;
        // The raw bytes are kept so that the end of the test can compare the file byte for byte,
        // not just by loading it back.
        QVERIFY(SaveAccount({"alice", "pw", "pbx"}).ok());
        const QByteArray before = WindowsTestBench::readFile(AccountFileName);
        Clogin login(bench.phone);
        QVERIFY(showActive(login));
        // A changed user name shows that edits made before cancelling are dropped, not saved.
        QTest::keyClicks(login.findChild<QLineEdit*>("m_editUser"), "mallory");
        if (how == 0) {
            QTest::mouseClick(login.findChild<QWidget*>("cmdccancel"), Qt::LeftButton);
        } else if (how == 1) {
            QTest::keyClick(login.focusWidget(), Qt::Key_Escape);
        } else {
            // close() returns true only if the close went through, so the dialog must not refuse
            // being closed.
            QVERIFY(login.close());
        }
        QCOMPARE(login.result(), QDialog::Rejected);
        QVERIFY(!login.isVisible());
        QVERIFY(bench.phone.calls.isEmpty());
        QCOMPARE(WindowsTestBench::readFile(AccountFileName), before);
    }

    // Pressing, moving by (40, 25) and releasing on an uncovered point must move the window by the
    // same offset. QTRY_COMPARE polls because the new position may arrive after the events return.
    void pressOnTheBackgroundDragsTheWindow()
    {
        WindowsTestBench bench;
        Clogin login(bench.phone);
        QVERIFY(showActive(login));
        const QPoint start = login.pos();
        const QPoint body(125, 30);    // above the boxes, on the picture
        QVERIFY(!login.childAt(body)); // the picture lets presses through to the window
        QTest::mousePress(&login, Qt::LeftButton, {}, body);
        QTest::mouseMove(&login, body + QPoint(40, 25));
        QTest::mouseRelease(&login, Qt::LeftButton, {}, body + QPoint(40, 25));
        QTRY_COMPARE(login.pos(), start + QPoint(40, 25));
    }
};

QTEST_MAIN(TestClogin)
#include "tst_Clogin.moc"
