/*
 * Saves and loads the single account record, sealing the password with the current user's
 * SecretBox before it is written and opening it again on load. SaveAccount writes three Latin-1
 * fields through replaceFileContent with mode 0600, so the file is created readable by its owner
 * only. LoadAccount reads the file under its exclusive lock and parses the same three lines.
 */
#include "records/AccountFile.h"

#include "platform/SecretBox.h"
#include "records/FileReplacer.h"
#include "records/Latin1Text.h"
#include "records/LockedFile.h"

namespace {

std::optional<QString> sealPassword(const QString& password)
{
    // An empty password is stored as an empty line and needs no key.
    if (password.isEmpty())
        return QString();
    const std::optional<SecretBox> box = SecretBox::forCurrentUser();
    if (!box)
        return std::nullopt;
    // Base64 output is plain ASCII, so the Latin-1 writer stores it whole.
    return QString::fromLatin1(box->seal(password.toUtf8()));
}

QString unsealPassword(const QString& line)
{
    if (line.isEmpty())
        return line;
    const std::optional<SecretBox> box = SecretBox::forCurrentUser();
    // A missing key and a line that does not open both fall back to the line itself, so a
    // clear-text password in an imported file still works.
    const std::optional<QByteArray> plain = box ? box->open(line.toLatin1()) : std::nullopt;
    return plain ? QString::fromUtf8(*plain) : line;
}

} // namespace

RecordStatus SaveAccount(const AccountRecord& record)
{
    // nullopt here means the key is unavailable, so nothing is written.
    const std::optional<QString> passwordLine = sealPassword(record.password);
    if (!passwordLine)
        return {RecordOutcome::WriteFailed,
                QStringLiteral("The password could not be protected (no key at %1); the account "
                               "was not saved.")
                    .arg(SecretBox::keyPath())};
    Latin1Writer writer;
    writer.writeLine(record.userName);
    writer.writeLine(*passwordLine);
    // The server is the last field and gets no line end.
    writer.write(record.server);
    return replaceFileContent(AccountFileName, writer.bytes(), 0600);
}

std::optional<AccountRecord> LoadAccount(const QString& fileName)
{
    LockedFile file(fileName, FileAccess::Read);
    if (!file.isOpen())
        return std::nullopt;
    const std::optional<QByteArray> content = file.readAll();
    if (!content)
        return std::nullopt;
    Latin1LineReader reader(*content);
    AccountRecord record;
    // Missing lines read as empty, so a short or empty file still yields a record.
    record.userName = reader.readLine().value_or(QString());
    record.password = unsealPassword(reader.readLine().value_or(QString()));
    record.server = reader.readLine().value_or(QString());
    return record;
}
