/*
 * Tests the call log, where each call appends two CR LF lines: a direction word, then the remote
 * text. LoadCallLog returns only the remote lines, in file order, and nullopt when the file is
 * missing. ClearCallLog empties the file but keeps it, so an empty list and no log stay
 * distinguishable.
 */
#include "records/CallLogStore.h"

#include "RecordsFixture.h"

#include <QFileInfo>

namespace {

using CallLog = RecordsFixture;

TEST_F(CallLog, FirstCallCreatesTheFileWithFifteenBytes)
{
    ASSERT_TRUE(AppendCallLog("201", IncomingDirection).ok());
    // "Incoming\r\n" is 10 bytes and "201\r\n" is 5, giving 15.
    EXPECT_EQ(fileBytes(CallLogFileName), QByteArray("Incoming\r\n201\r\n"));
}

TEST_F(CallLog, TwoCallsAreThirtyBytesAndLoadInOrder)
{
    ASSERT_TRUE(AppendCallLog("201", IncomingDirection).ok());
    ASSERT_TRUE(AppendCallLog("305", OutgoingDirection).ok());
    // The outgoing direction word is spelled "OutGoing".
    EXPECT_EQ(fileBytes(CallLogFileName), QByteArray("Incoming\r\n201\r\nOutGoing\r\n305\r\n"));
    EXPECT_EQ(LoadCallLog(), (QStringList{"201", "305"}));
}

TEST_F(CallLog, RepeatedCallsAreNotMerged)
{
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(AppendCallLog("201", OutgoingDirection).ok());
    EXPECT_EQ(LoadCallLog(), QStringList(5, "201"));
}

TEST_F(CallLog, NoFileMeansNoLogButAClearedFileIsAnEmptyLog)
{
    EXPECT_EQ(LoadCallLog(), std::nullopt);
    ASSERT_TRUE(ClearCallLog().ok());
    EXPECT_TRUE(QFileInfo::exists(CallLogFileName));
    EXPECT_EQ(LoadCallLog(), QStringList());

    ASSERT_TRUE(AppendCallLog("201", IncomingDirection).ok());
    ASSERT_TRUE(ClearCallLog().ok());
    EXPECT_EQ(QFileInfo(CallLogFileName).size(), 0);
}

// Reading takes every second line whatever the first says. A final direction line with no remote
// after it yields "", and bytes read as Latin-1.
TEST_F(CallLog, ReadsAnyPairOfLines)
{
    const struct
    {
        QByteArray bytes;
        QStringList remotes;
    } cases[] = {
        {"Incoming\r\n201\r\nOutGoing", {"201", ""}},
        {"Incoming\n201\nOutGoing\n305\n", {"201", "305"}},
        {"whatever\r\n\r\nx\r\n\xe9\xff", {"", QString::fromLatin1("\xe9\xff")}},
        {"", {}},
    };
    for (const auto& c : cases) {
        writeFile(CallLogFileName, c.bytes);
        EXPECT_EQ(LoadCallLog(), c.remotes) << c.bytes.toStdString();
    }
}

TEST_F(CallLog, StoresLongRemoteTextsWholeAndCutsAtWideCharacters)
{
    const QString longRemote(300, u'7');
    ASSERT_TRUE(AppendCallLog(longRemote, IncomingDirection).ok());
    EXPECT_EQ(LoadCallLog(), QStringList{longRemote});

    ASSERT_TRUE(ClearCallLog().ok());
    // Cut at U+0109: "20" is kept and the "1" after it is lost as well.
    ASSERT_TRUE(AppendCallLog(QString("20") + QChar(0x0109) + "1", IncomingDirection).ok());
    EXPECT_EQ(fileBytes(CallLogFileName), QByteArray("Incoming\r\n20\r\n"));
}

TEST_F(CallLog, RemoteTextFromThePeerCannotForgeRecords)
{
    // The remote text is stored only up to its first line break, so the injected lines cannot add
    // a record: the log loads as 201 then 305.
    ASSERT_TRUE(AppendCallLog("201\r\nOutGoing\r\n666", IncomingDirection).ok());
    ASSERT_TRUE(AppendCallLog("305", OutgoingDirection).ok());
    EXPECT_EQ(LoadCallLog(), (QStringList{"201", "305"}));
}

} // namespace
