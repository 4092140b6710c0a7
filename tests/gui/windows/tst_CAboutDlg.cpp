/*
 * Checks the about dialog's title, size, control positions and icon. It also checks that Enter,
 * Escape and Space close the dialog with the matching result.
 */
#include "windows/CAboutDlg.h"

#include "WindowsTestKit.h"

#include <QLabel>
#include <QPushButton>

class TestCAboutDlg : public QObject
{
    Q_OBJECT

private slots:
    void showsNameVersionAndIconAtTheirPlaces()
    {
        CAboutDlg about;
        QCOMPARE(about.windowTitle(), "About QUENDRIX");
        QCOMPARE(about.size(), QSize(353, 89));
        const auto* version = about.findChild<QLabel*>("version");
        QCOMPARE(version->text(), "KORVELQUENDRIX IAX Version 1.0");
        QCOMPARE(version->geometry(), QRect(60, 16, 179, 13));
        QCOMPARE(about.findChild<QLabel*>("notice")->geometry(), QRect(60, 41, 179, 13));
        const auto* icon = about.findChild<QLabel*>("icon128");
        QCOMPARE(icon->geometry(), QRect(17, 28, 32, 32));
        QVERIFY(!icon->pixmap().isNull());
        const auto* ok = about.findChild<QPushButton*>("IDOK");
        QCOMPARE(ok->geometry(), QRect(267, 11, 75, 26));
        // Because OK is the default button, Enter accepts the dialog from whichever widget has
        // focus.
        QVERIFY(ok->isDefault());
    }

    void okEnterAndEscapeClose_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(QDialog::Accepted);
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(QDialog::Rejected);
        // Space clicks only the focused button, so this row also shows that OK has the focus when
        // the dialog opens.
        QTest::newRow("Space on OK") << int(Qt::Key_Space) << int(QDialog::Accepted);
    }

    void okEnterAndEscapeClose()
    {
        QFETCH(int, key);
        QFETCH(int, result);
        CAboutDlg about;
        QVERIFY(showActive(about));
        // Keys go to the focused widget, as a real key press would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        // After the dialog closes, result() holds QDialog::Accepted or QDialog::Rejected.
        QCOMPARE(about.result(), result);
        QVERIFY(!about.isVisible());
    }
};

QTEST_MAIN(TestCAboutDlg)
#include "tst_CAboutDlg.moc"
