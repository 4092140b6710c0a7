/*
 * Keeps the phonebook file and its in-memory ContactList in step. Each change writes the file
 * first: additions are appended under the lock, while edits and deletions rewrite the whole file
 * through replaceFileContent. The list is then reloaded from the file. commit swaps in the changed
 * list only for the rewrite and puts the former list back if writing fails.
 */
#include "records/ContactStore.h"

#include "records/FileReplacer.h"
#include "records/Latin1Text.h"
#include "records/LockedFile.h"

#include <cerrno>
#include <utility>

namespace {

// Two CR LF ended lines per contact, the layout LoadContacts reads back as pairs.
QByteArray contactBytes(const ContactEntry& entry)
{
    Latin1Writer writer;
    writer.writeLine(entry.name);
    writer.writeLine(entry.number);
    return writer.bytes();
}

} // namespace

RecordStatus ContactStore::LoadContacts()
{
    LockedFile file(ContactsFileName, FileAccess::ReadCreate);
    if (!file.isOpen())
        return file.openStatus();
    std::optional<QByteArray> content = file.readAll();
    if (!content)
        return openFailure(ContactsFileName, errno);

    ContactList loaded;
    Latin1LineReader reader(std::move(*content));
    while (auto record = reader.readLinePair())
        loaded.insertSorted({std::move(record->first), std::move(record->second)});
    // Assigned only after the whole file is parsed, so a failed read keeps the former list.
    m_list = std::move(loaded);
    return {};
}

RecordStatus ContactStore::AddContact(const QString& name, const QString& number)
{
    LockedFile file(ContactsFileName, FileAccess::ReadWriteCreate);
    if (name.isEmpty() || number.isEmpty())
        return {RecordOutcome::Rejected, EnterNameAndNumberMessage};
    if (!file.isOpen())
        return file.openStatus();
    if (RecordStatus status = file.append(contactBytes({name, number})); !status.ok())
        return status;
    // The file must be closed here: LoadContacts opens it again, and its non-blocking flock would
    // fail against this still-open descriptor.
    if (RecordStatus status = file.close(); !status.ok())
        return status;
    return LoadContacts();
}

RecordStatus ContactStore::ReplaceContact(std::optional<qsizetype> selected, const QString& name,
                                          const QString& number)
{
    ContactEntry entry{name.trimmed(), number.trimmed()};
    if (entry.name.isEmpty() || entry.number.isEmpty())
        return {RecordOutcome::Rejected, NameAndNumberBlankMessage};
    // Changes are made on a copy, so m_list stays untouched until commit.
    ContactList changed = m_list;
    // With no selection nothing is removed, so the entry is simply added.
    changed.removeAt(selected);
    changed.insertSorted(std::move(entry));
    return commit(std::move(changed));
}

RecordStatus ContactStore::DeleteContact(std::optional<qsizetype> selected)
{
    ContactList changed = m_list;
    changed.removeAt(selected);
    return commit(std::move(changed));
}

RecordStatus ContactStore::RewriteContacts()
{
    QByteArray content;
    for (const ContactEntry& entry : m_list.entries())
        content.append(contactBytes(entry));
    return replaceFileContent(ContactsFileName, content);
}

RecordStatus ContactStore::commit(ContactList changed)
{
    // m_list must hold the changed list while RewriteContacts runs, because that method writes
    // from m_list.
    ContactList previous = std::exchange(m_list, std::move(changed));
    const RecordStatus written = RewriteContacts();
    if (!written.ok()) {
        // An unwritten change must not stay on screen, even when the file cannot be read.
        m_list = std::move(previous);
        // The reload result is ignored so that the write error is the one returned; if the reload
        // fails, the restored list stays.
        static_cast<void>(LoadContacts());
        return written;
    }
    // Reloading after a successful write makes the list show what the file now holds.
    return LoadContacts();
}
