/*
 * Tests ContactStore, which keeps an in-memory list of name and number pairs sorted without regard
 * to case. It mirrors that list to a file of CR LF lines, name then number. Additions append two
 * lines to the file without reordering it, while edits and deletions rewrite the whole file in
 * sorted order. The shown text joins name and number with "--". Indexes given to ReplaceContact
 * and DeleteContact count in the sorted list, and std::nullopt means nothing is selected. A failed
 * load keeps the previous list.
 */
#include "records/ContactStore.h"

#include "RecordsFixture.h"

#include <QFileInfo>

namespace {

class Contacts : public RecordsFixture
{
protected:
    // texts() gives each entry as its "--" joined display string.
    QStringList shown() const { return m_store.contacts().texts(); }

    ContactStore m_store;
};

TEST(ContactEntryText, JoinsAndSplitsAtTheFirstSeparator)
{
    EXPECT_EQ(MakeContactEntry("Alice", "201"), "Alice--201");
    EXPECT_EQ(SplitContactEntry("Alice--201"), (ContactEntry{"Alice", "201"}));
    // Only the first "--" separates, so "A--B--1" splits into "A" and "B--1".
    EXPECT_EQ(SplitContactEntry("A--B--1"), (ContactEntry{"A", "B--1"}));
    EXPECT_EQ(SplitContactEntry("Bob--"), (ContactEntry{"Bob", ""}));
    EXPECT_EQ(SplitContactEntry("--201"), (ContactEntry{"", "201"}));
}

TEST_F(Contacts, LoadingWithoutAFileCreatesAnEmptyOne)
{
    ASSERT_TRUE(m_store.LoadContacts().ok());
    EXPECT_TRUE(m_store.contacts().isEmpty());
    // Loading with no file creates it, empty.
    EXPECT_EQ(fileBytes(ContactsFileName), QByteArray());
}

TEST_F(Contacts, AddingAliceWritesTwelveBytes)
{
    ASSERT_TRUE(m_store.AddContact("Alice", "201").ok());
    // "Alice" 5 + CR LF 2 + "201" 3 + CR LF 2 makes 12 bytes.
    EXPECT_EQ(fileBytes(ContactsFileName), QByteArray("Alice\r\n201\r\n"));
    EXPECT_EQ(shown(), QStringList{"Alice--201"});
}

TEST_F(Contacts, AdditionsAppendWhileTheListIsSortedIgnoringCase)
{
    ASSERT_TRUE(m_store.AddContact("Bob", "1").ok());
    ASSERT_TRUE(m_store.AddContact("alice", "2").ok());
    ASSERT_TRUE(m_store.AddContact("Carol", "3").ok());
    EXPECT_EQ(fileBytes(ContactsFileName), QByteArray("Bob\r\n1\r\nalice\r\n2\r\nCarol\r\n3\r\n"));
    // The file keeps insertion order, while the list sorts ignoring case, so "alice" comes before
    // "Bob".
    EXPECT_EQ(shown(), (QStringList{"alice--2", "Bob--1", "Carol--3"}));
}

TEST_F(Contacts, EditsAndDeletionsRewriteTheFileSorted)
{
    writeFile(ContactsFileName, "Bob\r\n1\r\nalice\r\n2\r\nCarol\r\n3\r\nDave\r\n4\r\n");
    ASSERT_TRUE(m_store.LoadContacts().ok());

    // The sorted list is alice, Bob, Carol, Dave, so index 3 is Dave; the rewrite also puts the
    // file in sorted order.
    ASSERT_TRUE(m_store.DeleteContact(3).ok()); // Dave
    EXPECT_EQ(fileBytes(ContactsFileName), QByteArray("alice\r\n2\r\nBob\r\n1\r\nCarol\r\n3\r\n"));

    // After the deletion the sorted list is alice, Bob, Carol, so index 1 is Bob. Aaron then sorts
    // first.
    ASSERT_TRUE(m_store.ReplaceContact(1, "Aaron", "9").ok()); // Bob
    EXPECT_EQ(fileBytes(ContactsFileName),
              QByteArray("Aaron\r\n9\r\nalice\r\n2\r\nCarol\r\n3\r\n"));
    EXPECT_EQ(shown(), (QStringList{"Aaron--9", "alice--2", "Carol--3"}));
}

TEST_F(Contacts, BlankFieldsAreRefusedWithTheirMessages)
{
    // ReplaceContact trims first, so every case here, including whitespace-only ones, is rejected.
    // AddContact rejects only truly empty fields, so " " and "\t" are stored. Its two accepted
    // additions are what the file holds at the end.
    const struct
    {
        QString name;
        QString number;
        bool addAccepted;
    } cases[] = {
        {"", "201", false}, {"Alice", "", false},  {"", "", false},
        {" ", "201", true}, {"Alice", "\t", true},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(m_store.LoadContacts().ok());
        const QStringList before = shown();
        const RecordStatus replaced = m_store.ReplaceContact(std::nullopt, c.name, c.number);
        EXPECT_EQ(replaced.outcome(), RecordOutcome::Rejected);
        // The message is compared exactly, double space included.
        EXPECT_EQ(replaced.message(), "Name and Phone Number Should  Not be blank");
        EXPECT_EQ(shown(), before);

        const RecordStatus added = m_store.AddContact(c.name, c.number);
        EXPECT_EQ(added.ok(), c.addAccepted) << c.name.toStdString() << c.number.toStdString();
        if (!c.addAccepted) {
            EXPECT_EQ(added.message(), "Enter Name and Phone Number");
        }
    }
    EXPECT_EQ(fileBytes(ContactsFileName), QByteArray(" \r\n201\r\nAlice\r\n\t\r\n"));
}

TEST_F(Contacts, RefusedAdditionStillCreatesTheFile)
{
    // AddContact creates the file before it checks the fields, so a refused addition still leaves
    // an empty file.
    ASSERT_EQ(m_store.AddContact("", "201").outcome(), RecordOutcome::Rejected);
    EXPECT_TRUE(QFileInfo::exists(ContactsFileName));
    EXPECT_EQ(fileBytes(ContactsFileName), QByteArray());
}

TEST_F(Contacts, ReplacingTrimsSurroundingWhiteSpace)
{
    ASSERT_TRUE(m_store.ReplaceContact(std::nullopt, "  Bob ", "\t305").ok());
    EXPECT_EQ(fileBytes(ContactsFileName), QByteArray("Bob\r\n305\r\n"));
}

TEST_F(Contacts, ReplacingWithoutSelectionAddsAndKeepsTheOthers)
{
    writeFile(ContactsFileName, "Zed\r\n1\r\nAmy\r\n2\r\n");
    ASSERT_TRUE(m_store.LoadContacts().ok());
    ASSERT_TRUE(m_store.ReplaceContact(std::nullopt, "Max", "3").ok());
    // With no selection, ReplaceContact adds the entry and rewrites the file sorted: Amy, Max,
    // Zed.
    EXPECT_EQ(fileBytes(ContactsFileName), QByteArray("Amy\r\n2\r\nMax\r\n3\r\nZed\r\n1\r\n"));
}

TEST_F(Contacts, DeletingTheOnlyEntryLeavesAnEmptyFile)
{
    ASSERT_TRUE(m_store.AddContact("Alice", "201").ok());
    ASSERT_TRUE(m_store.DeleteContact(0).ok());
    EXPECT_EQ(fileBytes(ContactsFileName), QByteArray());
    EXPECT_TRUE(m_store.contacts().isEmpty());
}

TEST_F(Contacts, DeletingOneOfTwoIdenticalEntriesKeepsTheOther)
{
    ASSERT_TRUE(m_store.AddContact("Alice", "201").ok());
    ASSERT_TRUE(m_store.AddContact("Alice", "201").ok());
    ASSERT_EQ(shown(), (QStringList{"Alice--201", "Alice--201"}));
    // Deletion goes by index, so only one of two identical entries is removed.
    ASSERT_TRUE(m_store.DeleteContact(1).ok());
    EXPECT_EQ(shown(), QStringList{"Alice--201"});
    EXPECT_EQ(fileBytes(ContactsFileName), QByteArray("Alice\r\n201\r\n"));
}

TEST_F(Contacts, DeletingWithoutAValidSelectionRemovesNothing)
{
    ASSERT_TRUE(m_store.AddContact("Alice", "201").ok());
    ASSERT_TRUE(m_store.DeleteContact(std::nullopt).ok());
    // An index past the end removes nothing, yet still reports success.
    ASSERT_TRUE(m_store.DeleteContact(5).ok());
    EXPECT_EQ(shown(), QStringList{"Alice--201"});
}

TEST_F(Contacts, OddLastLineBecomesAContactWithAnEmptyNumber)
{
    writeFile(ContactsFileName, "Alice\n201\nBob");
    ASSERT_TRUE(m_store.LoadContacts().ok());
    // An odd line count gives the last name an empty number, and a rewrite then writes that empty
    // number line.
    EXPECT_EQ(shown(), (QStringList{"Alice--201", "Bob--"}));
    ASSERT_TRUE(m_store.RewriteContacts().ok());
    EXPECT_EQ(fileBytes(ContactsFileName), QByteArray("Alice\r\n201\r\nBob\r\n\r\n"));
}

TEST_F(Contacts, EmptyNameLineGivesAnEntryStartingWithTheSeparator)
{
    writeFile(ContactsFileName, "\r\n201\r\n");
    ASSERT_TRUE(m_store.LoadContacts().ok());
    EXPECT_EQ(shown(), QStringList{"--201"});
}

TEST_F(Contacts, NameHoldingTheSeparatorSurvivesARewrite)
{
    ASSERT_TRUE(m_store.AddContact("A--B", "1").ok());
    ASSERT_TRUE(m_store.AddContact("Carl", "2").ok());
    ASSERT_TRUE(m_store.DeleteContact(1).ok()); // Carl
    EXPECT_EQ(fileBytes(ContactsFileName), QByteArray("A--B\r\n1\r\n"));
    // The stored entry keeps "A--B" whole as its name; it is not split again from the display
    // text.
    EXPECT_EQ(m_store.contacts().at(0), (ContactEntry{"A--B", "1"}));
}

TEST_F(Contacts, LoadingKeepsTheListWhenTheFileCannotBeOpened)
{
    ASSERT_TRUE(m_store.AddContact("Alice", "201").ok());
    ASSERT_TRUE(QFile::remove(ContactsFileName));
    // With a folder at the file's path, LoadContacts reports Unavailable and keeps the old list.
    // The next AddContact fails and changes nothing.
    ASSERT_TRUE(QDir().mkdir(ContactsFileName)); // a folder in its place cannot be read

    EXPECT_EQ(m_store.LoadContacts().outcome(), RecordOutcome::Unavailable);
    EXPECT_EQ(shown(), QStringList{"Alice--201"});
    EXPECT_FALSE(m_store.AddContact("Bob", "1").ok());
    EXPECT_EQ(shown(), QStringList{"Alice--201"});
}

} // namespace
