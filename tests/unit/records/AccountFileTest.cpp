/*
 * Tests the account file, which holds three lines: user name, password and server. The lines are
 * joined by CR LF, with nothing after the server. The password line is sealed with SecretBox and
 * stored as Base64. RecordsFixture provides the file names, fileBytes, writeFile and useDataHome.
 * A missing file loads as nullopt. A password line that does not open with the current key,
 * whether plain text or sealed under another key, loads exactly as written.
 */
#include "records/AccountFile.h"

#include "RecordsFixture.h"

#include <QFileInfo>

namespace {

using AccountFile = RecordsFixture;

QByteArray passwordLineOf(const QByteArray& fileBytes)
{
    // Splits on '\n', takes the second line, and drops the CR that ended it.
    return fileBytes.split('\n').value(1).chopped(1); // drop the CR
}

TEST_F(AccountFile, MissingFileLoadsAsNotOpened)
{
    EXPECT_EQ(LoadAccount(AccountFileName), std::nullopt);
    EXPECT_EQ(LoadAccount(ImportedAccountFileName), std::nullopt);
}

TEST_F(AccountFile, EmptyAccountIsFourBytesAndLoadsEmpty)
{
    ASSERT_TRUE(SaveAccount({}).ok());
    // Each of the two empty leading fields ends in CR LF and the empty server adds nothing, giving
    // 4 bytes.
    EXPECT_EQ(fileBytes(AccountFileName), QByteArray("\r\n\r\n"));
    EXPECT_EQ(LoadAccount(AccountFileName), AccountRecord{});
}

TEST_F(AccountFile, SavesThreeLinesWithTheServerLastAndThePasswordSealed)
{
    const AccountRecord account{"alice", "s3cret-pass", "pbx.example.org"};
    ASSERT_TRUE(SaveAccount(account).ok());

    const QByteArray bytes = fileBytes(AccountFileName);
    EXPECT_TRUE(bytes.startsWith("alice\r\n"));
    EXPECT_TRUE(bytes.endsWith("\r\npbx.example.org"));
    // Exactly two CR LF means three lines and no line end after the server.
    EXPECT_EQ(bytes.count("\r\n"), 2);
    EXPECT_FALSE(bytes.contains("s3cret"));
    // Not even the decoded Base64 may hold the clear password.
    EXPECT_FALSE(QByteArray::fromBase64(passwordLineOf(bytes)).contains("s3cret"));
    // Neither group nor others may read the file.
    EXPECT_EQ(QFileInfo(AccountFileName).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

    EXPECT_EQ(LoadAccount(AccountFileName), account);
}

TEST_F(AccountFile, SealsTheSamePasswordDifferentlyEachTime)
{
    ASSERT_TRUE(SaveAccount({"u", "pw", "s"}).ok());
    const QByteArray first = fileBytes(AccountFileName);
    ASSERT_TRUE(SaveAccount({"u", "pw", "s"}).ok());
    // Every save seals the password again, so identical records give different password lines.
    EXPECT_NE(passwordLineOf(fileBytes(AccountFileName)), passwordLineOf(first));
}

struct HandWritten
{
    const char* what;
    QByteArray bytes;
    AccountRecord expected;
};

class AccountFileReading : public RecordsFixture, public ::testing::WithParamInterface<HandWritten>
{
};

TEST_P(AccountFileReading, ReadsHandWrittenFiles)
{
    writeFile(ImportedAccountFileName, GetParam().bytes);
    EXPECT_EQ(LoadAccount(ImportedAccountFileName), GetParam().expected) << GetParam().what;
}

// Hand-written files: missing lines load as empty and lines past the third are ignored. Bytes are
// read as Latin-1, and a password line that does not open is kept exactly as written.
INSTANTIATE_TEST_SUITE_P(
    Cases, AccountFileReading,
    ::testing::Values(
        HandWritten{"CR LF", "bob\r\nclear\r\nhost\r\n", {"bob", "clear", "host"}},
        HandWritten{"bare LF", "bob\nclear\nhost", {"bob", "clear", "host"}},
        HandWritten{"two lines", "bob\r\nclear\r\n", {"bob", "clear", ""}},
        HandWritten{"five lines", "bob\r\nclear\r\nhost\r\nx\r\ny\r\n", {"bob", "clear", "host"}},
        HandWritten{"empty file is opened and empty", "", {}},
        HandWritten{
            "valid Base64 that does not open", "bob\r\nAAAAAAAA\r\nh", {"bob", "AAAAAAAA", "h"}},
        HandWritten{"not Base64", "bob\r\npass word!\r\nh", {"bob", "pass word!", "h"}},
        HandWritten{"empty password line", "bob\r\n\r\nh", {"bob", "", "h"}},
        HandWritten{"high bytes",
                    "\xe9t\xe9\r\n\xff\r\nh\xf4te",
                    {QString::fromLatin1("\xe9t\xe9"), QString::fromLatin1("\xff"),
                     QString::fromLatin1("h\xf4te")}}));

// Loading reads only three of the five lines, so saving writes back only three.
TEST_F(AccountFile, SavingDropsLinesBeyondTheThird)
{
    writeFile(AccountFileName, "bob\r\nclear\r\nhost\r\nextra\r\nmore");
    const auto loaded = LoadAccount(AccountFileName);
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(SaveAccount(*loaded).ok());
    EXPECT_FALSE(fileBytes(AccountFileName).contains("extra"));
    EXPECT_EQ(LoadAccount(AccountFileName), loaded);
}

TEST_F(AccountFile, CharacterAboveLatin1CutsOnlyItsOwnField)
{
    // U+0109 is above Latin-1, so the user name is cut there to "ab". The server line is
    // untouched.
    const QString wide = QString("ab") + QChar(0x0109) + "cd";
    ASSERT_TRUE(SaveAccount({wide, wide, "host"}).ok());
    EXPECT_TRUE(fileBytes(AccountFileName).startsWith("ab\r\n"));
    // The sealed password is Base64, so the password keeps every character.
    EXPECT_EQ(LoadAccount(AccountFileName), (AccountRecord{"ab", wide, "host"}));
}

TEST_F(AccountFile, PasswordSealedForOneUserIsNotOpenedForAnother)
{
    ASSERT_TRUE(SaveAccount({"alice", "secret", "host"}).ok());
    const QByteArray sealedLine = passwordLineOf(fileBytes(AccountFileName));

    useDataHome("other-user");
    const auto loaded = LoadAccount(AccountFileName);
    ASSERT_TRUE(loaded);
    // Under the other user's key, the password loads as the sealed Base64 line itself.
    EXPECT_EQ(loaded->password, QString::fromLatin1(sealedLine));

    useDataHome("data");
    EXPECT_EQ(LoadAccount(AccountFileName)->password, "secret");
}

TEST_F(AccountFile, WithoutAUsableKeyNothingIsSavedInClear)
{
    writeFile(AccountFileName, "old\r\n\r\nhost");
    // A file standing where the data folder's parent should be makes the key uncreatable. Saving a
    // password must then fail as WriteFailed and leave the old file untouched.
    writeFile("not-a-folder", "x");
    useDataHome("not-a-folder/data");

    const RecordStatus status = SaveAccount({"alice", "secret", "host"});
    EXPECT_EQ(status.outcome(), RecordOutcome::WriteFailed);
    EXPECT_FALSE(status.message().isEmpty());
    EXPECT_EQ(fileBytes(AccountFileName), QByteArray("old\r\n\r\nhost"));

    // An empty password needs no key.
    EXPECT_TRUE(SaveAccount({"alice", "", "host"}).ok());
}

} // namespace
