#pragma once

#include "records/ContactList.h"
#include "records/RecordStatus.h"

#include <QString>

#include <optional>

inline const QString ContactsFileName = QStringLiteral("contacts.txt");
inline const QString EnterNameAndNumberMessage = QStringLiteral("Enter Name and Phone Number");
inline const QString NameAndNumberBlankMessage =
    QStringLiteral("Name and Phone Number Should  Not be blank");

// The phonebook: contacts.txt in the working directory, two lines per contact (name,
// number), and the sorted list the phonebook window shows. Additions are appended; edits
// and deletions rewrite the whole file from the list. After each change the list is read
// back from the file, so it always shows what the file holds. A failed operation leaves
// the list as the file still has it.
class ContactStore
{
public:
    [[nodiscard]] const ContactList& contacts() const { return m_list; }

    // Reads the file, creating it empty when missing; the list stays as it was when the
    // file cannot be read.
    RecordStatus LoadContacts();
    // Taken as typed; either field empty is refused.
    RecordStatus AddContact(const QString& name, const QString& number);
    // Replaces the selected entry (or adds one, with none selected); fields are trimmed
    // and refused when blank.
    RecordStatus ReplaceContact(std::optional<qsizetype> selected, const QString& name,
                                const QString& number);
    RecordStatus DeleteContact(std::optional<qsizetype> selected);
    // Writes the file from the list, in list order.
    RecordStatus RewriteContacts();

private:
    RecordStatus commit(ContactList changed);

    ContactList m_list;
};
