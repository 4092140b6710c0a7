#pragma once

#include <QString>

// One phonebook contact. Name and number are kept apart so that a name holding the
// separator survives a rewrite; the entry text is for display and sorting only.
struct ContactEntry
{
    QString name;
    QString number;

    [[nodiscard]] QString text() const;

    friend bool operator==(const ContactEntry&, const ContactEntry&) = default;
};

// name + "--" + number
[[nodiscard]] QString MakeContactEntry(const QString& name, const QString& number);

// Splits at the first "--": the name before it, the number all after it. Only for text
// that has no kept name and number; an entry of the store has both.
[[nodiscard]] ContactEntry SplitContactEntry(const QString& entryText);
