/*
 * Exercises SecretBox, which seals text with a per-user key file kept under XDG_DATA_HOME, or
 * under HOME/.local/share when that is not an absolute path. The fixture points both variables
 * into a temporary folder in SetUp and puts them back in TearDown, so no real key is read or made.
 * useDataHome switches the data folder partway through a test to act as another user. box() builds
 * a new SecretBox on every call, so a later call has to find the key again on disk.
 */
#include "platform/SecretBox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Keeps HOME and XDG_DATA_HOME inside a temp dir for the test.
class SecretBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Saved before they are overwritten so TearDown can put them back.
        for (const char* name : {"HOME", "XDG_DATA_HOME"})
            m_former.emplace_back(name, qgetenv(name));
        qputenv("HOME", QFile::encodeName(m_dir.filePath("home")));
        useDataHome("data");
    }
    void TearDown() override
    {
        for (const auto& [name, value] : m_former)
            qputenv(name, value);
    }

    void useDataHome(const QString& folder) const
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(folder)));
    }

    static SecretBox box()
    {
        std::optional<SecretBox> box = SecretBox::forCurrentUser();
        EXPECT_TRUE(box);
        return std::move(*box);
    }

    QTemporaryDir m_dir;
    std::vector<std::pair<const char*, QByteArray>> m_former;
};

TEST_F(SecretBoxTest, CreatesOnePrivateKeyOnFirstUseAndKeepsIt)
{
    const QByteArray sealed = box().seal("secret");

    const QFileInfo key(m_dir.filePath("data/quendrix/secret.key"));
    ASSERT_EQ(SecretBox::keyPath(), key.filePath());
    // The key is exactly 32 bytes, and masking out the owner read/write bits must leave no
    // permission set.
    EXPECT_EQ(key.size(), 32);
    EXPECT_EQ(key.permissions() &
                  ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
              0);
    EXPECT_EQ(box().open(sealed), QByteArray("secret"));
}

TEST_F(SecretBoxTest, SealsAsOneLineOfStandardBase64WithAFreshNonce)
{
    const SecretBox secretBox = box();
    const QByteArray sealed = secretBox.seal("p@ss/word");
    EXPECT_TRUE(
        QRegularExpression("^[A-Za-z0-9+/]+={0,2}$").match(QString::fromLatin1(sealed)).hasMatch());
    // The decoded size is the 9 bytes of "p@ss/word" plus 24 + 16 more bytes. Sealing the same
    // text again must give different output.
    EXPECT_EQ(QByteArray::fromBase64(sealed).size(), 24 + 16 + 9);
    EXPECT_NE(secretBox.seal("p@ss/word"), sealed);
    EXPECT_EQ(secretBox.open(sealed), QByteArray("p@ss/word"));
    EXPECT_EQ(secretBox.open(secretBox.seal("")), QByteArray(""));
}

TEST_F(SecretBoxTest, RefusesTextItDidNotSeal)
{
    const SecretBox secretBox = box();
    QByteArray tampered = QByteArray::fromBase64(secretBox.seal("secret"));
    // Flips one bit at offset 30, past the first 24 bytes, so opening must detect the change.
    tampered[30] = static_cast<char>(tampered[30] ^ 1);
    // 48 bytes of 0xfb have the right decoded length, 24 + 16 + 8. Their URL-safe encoding uses
    // '-' where standard Base64 has '+', so the text must still be refused.
    const QByteArray urlSafe = QByteArray(48, '\xfb').toBase64(QByteArray::Base64UrlEncoding);

    // Only the exact one-line form is accepted: a trailing newline or missing padding characters
    // also make open fail.
    for (const QByteArray& text :
         {QByteArray(""), QByteArray("secret"), QByteArray("AAAA"), tampered.toBase64(), urlSafe,
          secretBox.seal("secret") + "\n", secretBox.seal("secret").chopped(2)})
        EXPECT_EQ(secretBox.open(text), std::nullopt) << text.toStdString();
}

TEST_F(SecretBoxTest, AnotherUsersKeyDoesNotOpenIt)
{
    const QByteArray sealed = box().seal("secret");
    useDataHome("other");
    EXPECT_EQ(box().open(sealed), std::nullopt);
}

TEST_F(SecretBoxTest, FallsBackToTheHomeDataFolder)
{
    const QString expected = m_dir.filePath("home/.local/share/quendrix/secret.key");
    // A relative XDG_DATA_HOME counts as unset, so the path falls back under HOME.
    qputenv("XDG_DATA_HOME", "relative/is/ignored");
    EXPECT_EQ(SecretBox::keyPath(), expected);
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(SecretBox::keyPath(), expected);
    EXPECT_TRUE(SecretBox::forCurrentUser());
    EXPECT_TRUE(QFileInfo::exists(expected));
}

TEST_F(SecretBoxTest, DamagedKeyIsNeitherUsedNorReplaced)
{
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath("data/quendrix")));
    QFile key(SecretBox::keyPath());
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    key.write("short");
    key.close();

    // A 5-byte key file is rejected and left as it is, not regenerated.
    EXPECT_EQ(SecretBox::forCurrentUser(), std::nullopt);
    EXPECT_EQ(key.size(), 5);
}

} // namespace
