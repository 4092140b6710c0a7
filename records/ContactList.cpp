/*
 * Keeps contacts in a vector sorted by entry text with a case-insensitive QCollator, inserting
 * each entry at its sorted place.
 */
#include "records/ContactList.h"

#include <algorithm>

ContactList::ContactList()
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

void ContactList::insertSorted(ContactEntry entry)
{
    const QString text = entry.text();
    // upper_bound places a new entry after every equal one, so "bob--1" inserted into ["Bob--1"]
    // goes second and equal entries keep their insertion order.
    const auto place = std::upper_bound(m_entries.begin(), m_entries.end(), text,
                                        [this](const QString& key, const ContactEntry& other) {
                                            return m_collator.compare(key, other.text()) < 0;
                                        });
    m_entries.insert(place, std::move(entry));
}

void ContactList::removeAt(std::optional<qsizetype> position)
{
    // Unchecked positions would make the erase iterator go out of range.
    if (position && *position >= 0 && *position < size())
        m_entries.erase(m_entries.begin() + *position);
}

const ContactEntry& ContactList::at(qsizetype position) const
{
    // std::vector::at throws std::out_of_range for a position outside the list.
    return m_entries.at(static_cast<std::size_t>(position));
}

QStringList ContactList::texts() const
{
    QStringList texts;
    texts.reserve(size());
    for (const ContactEntry& entry : m_entries)
        texts.append(entry.text());
    return texts;
}
