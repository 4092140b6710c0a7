#pragma once

#include "records/ContactEntry.h"

#include <QCollator>
#include <QStringList>

#include <optional>
#include <vector>

// The phonebook's working list, always sorted by entry text, alphabetically and without
// regard to case in the user's locale. Equal entries stand side by side; positions count
// from 0.
class ContactList
{
public:
    ContactList();

    void insertSorted(ContactEntry entry);
    // No position, or one outside the list, removes nothing.
    void removeAt(std::optional<qsizetype> position);

    [[nodiscard]] qsizetype size() const { return static_cast<qsizetype>(m_entries.size()); }
    [[nodiscard]] bool isEmpty() const { return m_entries.empty(); }
    [[nodiscard]] const ContactEntry& at(qsizetype position) const;
    [[nodiscard]] const std::vector<ContactEntry>& entries() const { return m_entries; }
    [[nodiscard]] QStringList texts() const;

private:
    std::vector<ContactEntry> m_entries;
    QCollator m_collator;
};
