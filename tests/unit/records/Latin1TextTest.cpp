/*
 * Checks the Latin-1 line reader and writer against exact bytes. allLines drains a fresh
 * Latin1LineReader per case, and a table of byte strings pins how lines split, how empty lines
 * count and how high bytes map to characters. Separate tests cover reading lines in pairs, and
 * show that the writer ends each line with CR LF and drops a field's text from the first character
 * it cannot store.
 */
#include "records/Latin1Text.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Loops until readLine returns an empty optional, so empty input yields an empty list rather than
// one empty line.
QStringList allLines(QByteArray bytes)
{
    Latin1LineReader reader(std::move(bytes));
    QStringList lines;
    while (auto line = reader.readLine())
        lines.append(*line);
    return lines;
}

struct ReadCase
{
    const char* what;
    QByteArray bytes;
    QStringList lines;
};

class Latin1Reading : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(Latin1Reading, SplitsLinesByTheRules)
{
    // Streams the case's label with any failure so the failing row is named.
    EXPECT_EQ(allLines(GetParam().bytes), GetParam().lines) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Latin1Reading,
    ::testing::Values(ReadCase{"empty data has no line", "", {}},
                      ReadCase{"CR LF", "a\r\nb\r\n", {"a", "b"}},
                      ReadCase{"bare LF reads the same", "a\nb\n", {"a", "b"}},
                      ReadCase{"last line without line end", "a\r\nb", {"a", "b"}},
                      ReadCase{"a lone line end is one empty line", "\r\n", {""}},
                      ReadCase{"empty lines are fields", "\n\r\nx", {"", "", "x"}},
                      ReadCase{"CR not before LF is text", "a\rb\r\n", {"a\rb"}},
                      ReadCase{"high bytes are the same code points",
                               QByteArray("\x80\xe9\xff\n", 4),
                               {QString(QChar(0x80)) + QChar(0xE9) + QChar(0xFF)}},
                      ReadCase{"NUL is an ordinary character",
                               QByteArray("a\0b", 3),
                               {QString("a") + QChar(0) + "b"}}));

TEST(Latin1Reader, PairsLinesAndFillsAMissingSecondLine)
{
    // Three lines give one complete pair and a second pair that lacks its second line.
    Latin1LineReader reader("Incoming\r\n201\r\nOutGoing");
    const auto first = reader.readLinePair();
    const auto second = reader.readLinePair();
    ASSERT_TRUE(first && second);
    using Pair = std::pair<QString, QString>;
    EXPECT_EQ(*first, Pair("Incoming", "201"));
    EXPECT_EQ(*second, Pair("OutGoing", ""));
    // Once the lines are used up, a further call yields nothing rather than a pair of empty
    // strings.
    EXPECT_FALSE(reader.readLinePair());
}

TEST(Latin1Writer, EndsEachLineWithCrLfAndStoresOneBytePerCharacter)
{
    Latin1Writer writer;
    writer.writeLine(u"Alice");
    writer.writeLine(QString(QChar(0xE9)) + QChar(0xFF));
    writer.write(u"end");
    // 0xE9 and 0xFF each come out as one byte, and write adds no line end, so the bytes stop right
    // after "end".
    EXPECT_EQ(writer.bytes(), QByteArray("Alice\r\n\xe9\xff\r\nend"));
}

TEST(Latin1Writer, CutsAFieldAtTheFirstCharacterItCannotStore)
{
    // In each case the text from the first character the writer refuses is dropped, yet the line
    // end is still written; CR and LF inside a field are refused the same way.
    const struct
    {
        QString field;
        QByteArray stored;
    } cases[] = {
        {QString("20") + QChar(0x0109) + "1", "20\r\n"},
        {QString("a") + QChar(0xD83D) + QChar(0xDE00) + "b", "a\r\n"}, // surrogate pair
        {"forged\r\nOutGoing", "forged\r\n"}, // a line break would shift every later line
        {"two\nlines", "two\r\n"},
    };
    for (const auto& c : cases) {
        // A fresh writer per case keeps the previous field's bytes out of the comparison.
        Latin1Writer writer;
        writer.writeLine(c.field);
        EXPECT_EQ(writer.bytes(), c.stored) << c.field.toStdString();
    }
}

} // namespace
