/*
 * Tests the phonebook dialog as the main window keeps it: built once under a parent, hidden until
 * asked for, and only hidden when closed. Contacts live in ContactsFileName in the bench's working
 * directory as pairs of name and number lines. The list shows each contact as "Name--Number",
 * sorted by name, and the file is read again each time the dialog is shown. The tests cover
 * control placement and Tab order, selecting and calling, Add, Edit and Delete with their messages
 * and file rewrites, every way of closing, and reloading the file.
 */
#include "windows/CPhonebook.h"

#include "WindowsTestKit.h"
#include "records/ContactStore.h"

#include <QLineEdit>
#include <QListWidget>

namespace {

// Bob is stored first, so a list that shows Alice first proves the dialog sorts.
const QByteArray kAliceAndBob = "Bob\r\n305\r\nAlice\r\n201\r\n";

// The phonebook as the main window keeps it: made once under its parent, hidden until asked.
struct Phonebook
{
    // With `contacts`, contacts.txt holds them before the window first reads it.
    explicit Phonebook(WindowsTestBench& bench, const QByteArray& contacts = {})
        : window(bench.phone, &parent)
    {
        // The default argument is a null array, which leaves the file alone; a passed value is
        // written, so the file exists before the first show.
        if (!contacts.isNull()) {
            WindowsTestBench::writeFile(ContactsFileName, contacts);
        }
    }

    // Showing the dialog is what reads the file, and the result tells whether the dialog became
    // active.
    [[nodiscard]] bool open() { return showActive(window); }

    QListWidget& list() { return *window.findChild<QListWidget*>("m_listContacts"); }
    QLineEdit& name() { return *window.findChild<QLineEdit*>("m_editName"); }
    QLineEdit& number() { return *window.findChild<QLineEdit*>("m_editNumber"); }
    QStringList rows()
    {
        QStringList texts;
        for (int i = 0; i < list().count(); ++i) {
            texts << list().item(i)->text();
        }
        return texts;
    }
    void select(int row)
    {
        // The click goes to the row's centre in viewport coordinates, as visualItemRect reports
        // them.
        QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, rowCentre(row));
    }
    QPoint rowCentre(int row) { return list().visualItemRect(list().item(row)).center(); }
    void press(const char* button)
    {
        QTest::mouseClick(window.findChild<QWidget*>(button), Qt::LeftButton);
    }

    // parent is declared before window, so it is built first and the window's constructor gets a
    // live parent; members are destroyed in reverse order, so window goes first.
    QWidget parent;
    CPhonebook window;
};

} // namespace

class TestCPhonebook : public QObject
{
    Q_OBJECT

private slots:
    void controlsStandAtTheirTemplatePlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("list") << "m_listContacts" << QRect(32, 59, 185, 166);
        QTest::newRow("name") << "m_editName" << QRect(78, 249, 125, 23);
        QTest::newRow("number") << "m_editNumber" << QRect(78, 276, 125, 23);
        QTest::newRow("add") << "cmdpbadd" << QRect(17, 366, 54, 26);
        QTest::newRow("edit") << "cmdpbedit" << QRect(71, 367, 41, 25);
        QTest::newRow("delete") << "cmdpbdelete" << QRect(114, 367, 62, 24);
        QTest::newRow("call") << "cmdpbcall" << QRect(168, 366, 59, 24);
        QTest::newRow("close") << "cmdclose" << QRect(195, 7, 39, 14);
        QTest::newRow("background") << "picture1057" << QRect(0, 0, 250, 415);
    }

    void controlsStandAtTheirTemplatePlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        WindowsTestBench bench;
        Phonebook book(bench);
        QCOMPARE(book.window.findChild<QWidget*>(name)->geometry(), geometry);
    }

    void firstOpeningCreatesAnEmptyFileAndTabsInTemplateOrder()
    {
        WindowsTestBench bench;
        Phonebook book(bench);
        // Built but never shown, the dialog has not yet created the file.
        QVERIFY(!book.window.isVisible());
        QVERIFY(!QFile::exists(ContactsFileName));
        QVERIFY(book.open());
        QCOMPARE(book.window.size(), QSize(250, 415));
        // The first show creates an empty file.
        QVERIFY(QFile::exists(ContactsFileName));
        QCOMPARE(book.list().count(), 0);
        verifyButtonRoles(book.window,
                          {"cmdpbadd", "cmdpbedit", "cmdpbdelete", "cmdpbcall", "cmdclose"});

        // Tab starts from the list, and eight presses visit both boxes and the five buttons before
        // returning to the list.
        book.list().setFocus();
        QList<QWidget*> expected{&book.name(), &book.number()};
        for (const char* button :
             {"cmdpbadd", "cmdpbedit", "cmdpbdelete", "cmdpbcall", "cmdclose"}) {
            expected << book.window.findChild<QWidget*>(button);
        }
        expected << &book.list();
        QCOMPARE(tabWalk(book.window, 8), expected);
    }

    void selectFillsTheBoxesAndCallHidesThenDials()
    {
        WindowsTestBench bench;
        Phonebook book(bench, kAliceAndBob);
        QVERIFY(book.open());
        // Rows join name and number with --, sorted by name even though the file lists Bob first.
        QCOMPARE(book.rows(), QStringList({"Alice--201", "Bob--305"}));
        book.select(0);
        // selIndex reports the selected row, here 0.
        QCOMPARE(book.window.selIndex(), 0);
        QCOMPARE(book.name().text(), "Alice");
        QCOMPARE(book.number().text(), "201");
        book.press("cmdpbcall");
        QVERIFY(!book.window.isVisible());
        QCOMPARE(bench.phone.calls, QStringList{"PlaceCall(201)"});
    }

    void numberAfterTheFirstSeparatorIsKept()
    {
        WindowsTestBench bench;
        // The row text is A--B--1, and splitting at the first -- gives name A and number B--1.
        Phonebook book(bench, "A\r\nB--1\r\n");
        QVERIFY(book.open());
        book.select(0);
        QCOMPARE(book.name().text(), "A");
        QCOMPARE(book.number().text(), "B--1");
    }

    void doubleClickOnlySelects()
    {
        WindowsTestBench bench;
        Phonebook book(bench, kAliceAndBob);
        QVERIFY(book.open());
        // A double-click on row 1 fills the boxes with Bob's entry but places no call.
        QTest::mouseDClick(book.list().viewport(), Qt::LeftButton, {}, book.rowCentre(1));
        QCOMPARE(book.number().text(), "305");
        QVERIFY(book.window.isVisible());
        QVERIFY(bench.phone.calls.isEmpty());
    }

    void callWithNothingSelectedDoesNothing()
    {
        WindowsTestBench bench;
        Phonebook book(bench, kAliceAndBob);
        QVERIFY(book.open());
        // No row is selected after opening, so Call does nothing and shows no message.
        book.press("cmdpbcall");
        QVERIFY(book.window.isVisible());
        QVERIFY(bench.phone.calls.isEmpty());
        QVERIFY(bench.messages.isEmpty());
    }

    void addKeepsTheBoxesAndStoresDuplicates()
    {
        WindowsTestBench bench;
        Phonebook book(bench);
        QVERIFY(book.open());
        book.name().setText("Carol");
        book.number().setText("410");
        // Two presses with the same boxes store two identical entries, and the boxes keep their
        // text for a further Add.
        book.press("cmdpbadd");
        book.press("cmdpbadd");
        QCOMPARE(book.rows(), QStringList({"Carol--410", "Carol--410"}));
        QCOMPARE(book.name().text(), "Carol");
        QCOMPARE(book.number().text(), "410");
        // Each Add appends a name line and a number line to the file.
        QCOMPARE(WindowsTestBench::readFile(ContactsFileName), "Carol\r\n410\r\nCarol\r\n410\r\n");

        book.number().clear();
        // With the number box empty, Add shows EnterNameAndNumberMessage and adds nothing.
        book.press("cmdpbadd");
        QCOMPARE(bench.messages, QStringList{EnterNameAndNumberMessage});
        QCOMPARE(book.list().count(), 2);
    }

    void editReplacesTheSelectedEntryThenOnlyRewrites()
    {
        WindowsTestBench bench;
        Phonebook book(bench, kAliceAndBob);
        QVERIFY(book.open());
        book.select(1);
        book.number().setText("306");
        // Edit replaces the selected Bob entry with the boxes' values, rewrites the file in sorted
        // order, clears both boxes and sets selIndex to -1.
        book.press("cmdpbedit");
        QCOMPARE(book.rows(), QStringList({"Alice--201", "Bob--306"}));
        QCOMPARE(WindowsTestBench::readFile(ContactsFileName), "Alice\r\n201\r\nBob\r\n306\r\n");
        QVERIFY(book.name().text().isEmpty());
        QVERIFY(book.number().text().isEmpty());
        QCOMPARE(book.window.selIndex(), -1);

        // An addition goes to the end of the file; an Edit with no new selection sorts it.
        book.name().setText("Aaron");
        book.number().setText("100");
        book.press("cmdpbadd");
        // Add appends Aaron at the end of the file, out of sorted order.
        QVERIFY(WindowsTestBench::readFile(ContactsFileName).endsWith("Aaron\r\n100\r\n"));
        book.press("cmdpbedit");
        // After the rewrite, Aaron stands ahead of Alice.
        QCOMPARE(WindowsTestBench::readFile(ContactsFileName),
                 "Aaron\r\n100\r\nAlice\r\n201\r\nBob\r\n306\r\n");
        QCOMPARE(book.name().text(), "Aaron"); // the boxes are not read
    }

    void editAfterReactivationAddsBesideTheOld()
    {
        WindowsTestBench bench;
        Phonebook book(bench, kAliceAndBob);
        QVERIFY(book.open());
        book.select(0);
        QWidget elsewhere; // the user works in another window a while
        QVERIFY(showActive(elsewhere));
        QVERIFY(!book.window.isActiveWindow());
        // Showing the dialog again clears the list selection.
        QVERIFY(book.open());
        QVERIFY(book.list().selectedItems().isEmpty());
        book.number().setText("202");
        book.press("cmdpbedit");
        // This Edit adds Alice--202 as a new entry and keeps Alice--201.
        QCOMPARE(book.rows(), QStringList({"Alice--201", "Alice--202", "Bob--305"}));
    }

    void blankEditIsRefusedAndChangesNothing()
    {
        WindowsTestBench bench;
        Phonebook book(bench, kAliceAndBob);
        QVERIFY(book.open());
        book.select(0);
        book.name().setText("   ");
        // A name of only spaces counts as blank, so Edit shows NameAndNumberBlankMessage.
        book.press("cmdpbedit");
        QCOMPARE(bench.messages, QStringList{NameAndNumberBlankMessage});
        QCOMPARE(book.name().text(), "   ");
        QCOMPARE(book.number().text(), "201");
        QCOMPARE(book.window.selIndex(), 0);
        // The refused Edit leaves the boxes, selIndex 0 and the file as they were.
        QCOMPARE(WindowsTestBench::readFile(ContactsFileName), kAliceAndBob);
        // The selection survives, so the corrected name replaces the entry.
        book.name().setText("Alicia");
        book.press("cmdpbedit");
        QCOMPARE(book.rows(), QStringList({"Alicia--201", "Bob--305"}));
    }

    void deleteRemovesTheSelectionOrOnlySorts()
    {
        WindowsTestBench bench;
        Phonebook book(bench, kAliceAndBob);
        QVERIFY(book.open());
        book.name().setText("typed");
        // Delete with nothing selected clears the boxes and rewrites the file sorted, so Alice now
        // comes before Bob.
        book.press("cmdpbdelete");
        QVERIFY(book.name().text().isEmpty());
        QCOMPARE(WindowsTestBench::readFile(ContactsFileName), "Alice\r\n201\r\nBob\r\n305\r\n");

        book.select(1);
        // With row 1 selected, Delete removes Bob from the list and clears the number box.
        book.press("cmdpbdelete");
        QCOMPARE(book.rows(), QStringList{"Alice--201"});
        QVERIFY(book.number().text().isEmpty());
        QCOMPARE(book.window.selIndex(), 1);
    }

    void everyWayOfClosingOnlyHides_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("how");
        // The how column picks the action below: 0 presses Enter and 3 clicks on the focused
        // widget, 1 presses Escape and 2 calls close().
        QTest::newRow("Enter in the name box") << "m_editName" << 0;
        QTest::newRow("Enter in the list") << "m_listContacts" << 0;
        QTest::newRow("Escape") << "m_editNumber" << 1;
        QTest::newRow("close request") << "m_editName" << 2;
        QTest::newRow("close button") << "cmdclose" << 3;
    }

    void everyWayOfClosingOnlyHides()
    {
        QFETCH(QString, focus);
        QFETCH(int, how);
        WindowsTestBench bench;
        Phonebook book(bench, kAliceAndBob);
        QVERIFY(book.open());
        QPointer<CPhonebook> alive(&book.window);
        auto* target = book.window.findChild<QWidget*>(focus);
        target->setFocus();
        // Text typed before closing must survive the hide.
        book.name().setText("kept");
        if (how == 0) {
            QTest::keyClick(target, Qt::Key_Return);
        } else if (how == 1) {
            QTest::keyClick(target, Qt::Key_Escape);
        } else if (how == 2) {
            QVERIFY(book.window.close());
        } else {
            QTest::mouseClick(target, Qt::LeftButton);
        }
        QVERIFY(!book.window.isVisible());
        // Pending deferred deletes run here, so a dialog that had scheduled its own deletion would
        // leave `alive` null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(alive);
        QVERIFY(bench.phone.calls.isEmpty());
        // Closing by any of these ways, Enter included, neither places a call nor rewrites the
        // file.
        QCOMPARE(WindowsTestBench::readFile(ContactsFileName), kAliceAndBob);

        // Shown again, it stands where it was and the boxes hold what they held.
        book.window.move(book.window.pos() + QPoint(30, 20));
        const QPoint moved = book.window.pos();
        // The dialog is hidden after the move so the next open shows it again.
        book.window.hide();
        QVERIFY(book.open());
        // The position is kept across hide and show.
        QCOMPARE(book.window.pos(), moved);
        QCOMPARE(book.name().text(), "kept");
    }

    void showingReloadsTheFile()
    {
        WindowsTestBench bench;
        Phonebook book(bench);
        QVERIFY(book.open());
        book.window.hide();
        WindowsTestBench::writeFile(ContactsFileName, kAliceAndBob);
        QVERIFY(book.open());
        // The file was written while the dialog was hidden, and the next show lists both of its
        // entries.
        QCOMPARE(book.list().count(), 2);
    }
};

QTEST_MAIN(TestCPhonebook)
#include "tst_CPhonebook.moc"
