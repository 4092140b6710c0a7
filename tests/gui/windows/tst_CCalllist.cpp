/*
 * Drives the call-list dialog against a call log kept in the bench's temporary working directory.
 * The tests cover where its controls stand and what it lists when the log is absent, empty or
 * filled. They check that Clear empties both the list and the file, and that a double-click on a
 * row hides the dialog and dials the row's number with the direction words removed. They also
 * check that every way of closing hides and destroys the dialog without dialling or touching the
 * file. Each window reads the log when it is built, so two windows can show different snapshots.
 */
#include "windows/CCalllist.h"

#include "WindowsTestKit.h"
#include "records/CallLogStore.h"

#include <QListWidget>
#include <QPointer>

namespace {

QStringList rows(CCalllist& window)
{
    const auto* list = window.findChild<QListWidget*>("m_listCalls");
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        texts << list->item(i)->text();
    }
    return texts;
}

void doubleClickRow(CCalllist& window, int row)
{
    auto* list = window.findChild<QListWidget*>("m_listCalls");
    const QPoint at = list->visualItemRect(list->item(row)).center();
    // The row is clicked before the double-click, so it is already selected and current when the
    // double-click arrives.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// Hidden windows go on the next turn of the event loop.
bool destroyedOnceHidden(const QPointer<CCalllist>& window)
{
    // Pending deleteLater requests run only here, so a QPointer that is null afterwards proves the
    // window deleted itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return window.isNull();
}

} // namespace

class TestCCalllist : public QObject
{
    Q_OBJECT

private slots:
    void controlsStandAtTheirTemplatePlaces()
    {
        WindowsTestBench bench;
        // The log is made to exist but hold nothing; as the clear test shows, such a log raises no
        // message.
        QVERIFY(ClearCallLog().ok());
        QWidget main;
        CCalllist calls(bench.phone, &main);
        QVERIFY(showActive(calls));
        QCOMPARE(calls.size(), QSize(250, 356));
        const QList<QPair<const char*, QRect>> places{{"cmdpbclear", {168, 307, 40, 21}},
                                                      {"cmbpbcancel", {59, 307, 46, 21}},
                                                      {"m_listCalls", {26, 59, 195, 106}},
                                                      {"picture1048", {0, 0, 250, 356}}};
        for (const auto& [name, geometry] : places) {
            QCOMPARE(calls.findChild<QWidget*>(name)->geometry(), geometry);
        }
        verifyButtonRoles(calls, {"cmdpbclear", "cmbpbcancel"});
        // The list has the focus; Tab goes on through the buttons in template order.
        auto* list = calls.findChild<QWidget*>("m_listCalls");
        // The list holds the focus when the dialog opens.
        QCOMPARE(QApplication::focusWidget(), list);
        const QList<QWidget*> expected{calls.findChild<QWidget*>("cmdpbclear"),
                                       calls.findChild<QWidget*>("cmbpbcancel"), list};
        // Three presses return to the list, so the Tab order wraps with nothing else in between.
        QCOMPARE(tabWalk(calls, 3), expected);
    }

    void noLogSaysSoThenShowsAnEmptyList()
    {
        WindowsTestBench bench;
        QWidget main;
        CCalllist calls(bench.phone, &main);
        // With no log file, the dialog reports this in a message box, which the bench answers, and
        // still builds an empty list.
        QCOMPARE(bench.messages, QStringList{"Call list is Empty"});
        QVERIFY(rows(calls).isEmpty());
    }

    void listsEveryRecordOldestFirst()
    {
        WindowsTestBench bench;
        // Rows show only the number, in the order the records were appended, and the three 305
        // calls stay separate rows.
        for (const auto& [remote, direction] : {std::pair{"201", IncomingDirection},
                                                {"305", OutgoingDirection},
                                                {"305", OutgoingDirection},
                                                {"305", OutgoingDirection}}) {
            QVERIFY(AppendCallLog(remote, direction).ok());
        }
        QWidget main;
        CCalllist calls(bench.phone, &main);
        QCOMPARE(rows(calls), QStringList({"201", "305", "305", "305"}));
        QVERIFY(bench.messages.isEmpty());
    }

    void clearEmptiesListAndFileAndTheNextWindowSaysNothing()
    {
        WindowsTestBench bench;
        QVERIFY(AppendCallLog("201", IncomingDirection).ok());
        QWidget main;
        // The dialog is owned by main, so main frees it if it is still alive when the test ends.
        auto* calls = new CCalllist(bench.phone, &main);
        QVERIFY(showActive(*calls));
        QTest::mouseClick(calls->findChild<QWidget*>("cmdpbclear"), Qt::LeftButton);
        QVERIFY(rows(*calls).isEmpty());
        // Clear leaves the dialog open.
        QVERIFY(calls->isVisible());
        // The file is kept but truncated to zero bytes.
        QCOMPARE(QFileInfo(CallLogFileName).size(), 0);

        CCalllist next(bench.phone, &main);
        QVERIFY(rows(next).isEmpty());
        // The emptied file does not count as absent, so no message is raised.
        QVERIFY(bench.messages.isEmpty());
    }

    void doubleClickHidesThenDialsTheRowWithoutDirectionWords_data()
    {
        QTest::addColumn<QByteArray>("log");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("dialled");
        // Each record takes two lines, a direction line and then a number line, so row 1 of this
        // log is the 305 record.
        QTest::newRow("plain") << QByteArray("Incoming\r\n201\r\nOutGoing\r\n305\r\n") << 1
                               << "305";
        // A number line that carries a direction word and a ---- separator is dialled as just 412.
        QTest::newRow("written by other means")
            << QByteArray("Incoming\r\nIncoming----412\r\n") << 0 << "412";
        // Both direction words are removed, which leaves 7.
        QTest::newRow("both words") << QByteArray("x\r\nOutGoing----Incoming----7\r\n") << 0 << "7";
        // A trailing direction line with no number still gives a row 1, and dialling that row
        // passes an empty number.
        QTest::newRow("lone direction line")
            << QByteArray("Incoming\r\n201\r\nOutGoing\r\n") << 1 << "";
    }

    void doubleClickHidesThenDialsTheRowWithoutDirectionWords()
    {
        QFETCH(QByteArray, log);
        QFETCH(int, row);
        QFETCH(QString, dialled);
        WindowsTestBench bench;
        WindowsTestBench::writeFile(CallLogFileName, log);
        QWidget main;
        // A QPointer is used because the dialog deletes itself after hiding, and the test must not
        // touch it once it is gone.
        QPointer<CCalllist> calls = new CCalllist(bench.phone, &main);
        QVERIFY(showActive(*calls));
        doubleClickRow(*calls, row);
        QVERIFY(!calls->isVisible());
        QCOMPARE(bench.phone.calls, QStringList{QStringLiteral("PlaceCall(%1)").arg(dialled)});
        QVERIFY(destroyedOnceHidden(calls));
    }

    void doubleClickAwayFromTheRowsDialsNothing()
    {
        WindowsTestBench bench;
        QVERIFY(ClearCallLog().ok());
        QWidget main;
        CCalllist calls(bench.phone, &main);
        QVERIFY(showActive(calls));
        auto* list = calls.findChild<QListWidget*>("m_listCalls");
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(calls.isVisible());
        QVERIFY(bench.phone.calls.isEmpty());
        QVERIFY(bench.messages.isEmpty());
    }

    void eachWindowKeepsItsOwnSnapshotAndGoesAlone()
    {
        WindowsTestBench bench;
        QVERIFY(AppendCallLog("201", IncomingDirection).ok());
        QWidget main;
        auto* firstWindow = new CCalllist(bench.phone, &main);
        firstWindow->show();
        // The window is guarded by a QPointer because closing it schedules its deletion.
        const QPointer<CCalllist> first(firstWindow);
        QVERIFY(AppendCallLog("305", OutgoingDirection).ok()); // rings while it is open
        CCalllist second(bench.phone, &main);
        second.show();
        // The first window keeps the single record it read when it was built, while the second,
        // built after the append, shows both records.
        QCOMPARE(rows(*firstWindow), QStringList{"201"});
        QCOMPARE(rows(second), QStringList({"201", "305"}));
        // close() returns true when the dialog accepts the close request.
        QVERIFY(firstWindow->close());
        QVERIFY(destroyedOnceHidden(first));
        QVERIFY(second.isVisible());
    }

    void everyWayOfClosingHidesAndDestroys_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<int>("result");
        // The how column picks the action in the test below: 0 clicks cmbpbcancel, 1 presses
        // Escape, 2 calls close() and 3 presses Enter on the focused list.
        QTest::newRow("close button") << 0 << int(QDialog::Accepted);
        QTest::newRow("Escape") << 1 << int(QDialog::Rejected);
        QTest::newRow("close request") << 2 << int(QDialog::Rejected);
        QTest::newRow("Enter on the list") << 3 << int(QDialog::Accepted);
    }

    void everyWayOfClosingHidesAndDestroys()
    {
        QFETCH(int, how);
        QFETCH(int, result);
        WindowsTestBench bench;
        QVERIFY(AppendCallLog("201", IncomingDirection).ok());
        QWidget main;
        QPointer<CCalllist> calls = new CCalllist(bench.phone, &main);
        QVERIFY(showActive(*calls));
        int finished = -1;
        // finished stays -1 unless the dialog emits finished, so a signal that never comes fails
        // the comparison.
        connect(calls, &QDialog::finished, this, [&finished](int code) { finished = code; });
        if (how == 0) {
            QTest::mouseClick(calls->findChild<QWidget*>("cmbpbcancel"), Qt::LeftButton);
        } else if (how == 1) {
            QTest::keyClick(calls->focusWidget(), Qt::Key_Escape);
        } else if (how == 2) {
            QVERIFY(calls->close());
        } else {
            QTest::keyClick(calls->focusWidget(), Qt::Key_Return);
        }
        QCOMPARE(finished, result);
        QVERIFY(!calls->isVisible());
        QVERIFY(destroyedOnceHidden(calls));
        QVERIFY(bench.phone.calls.isEmpty());
        // Closing never rewrites the log, so the one record keeps its original two lines.
        QCOMPARE(WindowsTestBench::readFile(CallLogFileName), "Incoming\r\n201\r\n");
    }
};

QTEST_MAIN(TestCCalllist)
#include "tst_CCalllist.moc"
