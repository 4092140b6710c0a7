/*
 * Joins a name and number into display text with "--" and splits such text back at the first
 * separator.
 */
#include "records/ContactEntry.h"

namespace {

constexpr QStringView Separator = u"--";

} // namespace

QString ContactEntry::text() const
{
    return MakeContactEntry(name, number);
}

QString MakeContactEntry(const QString& name, const QString& number)
{
    return name + Separator.toString() + number;
}

ContactEntry SplitContactEntry(const QString& entryText)
{
    const qsizetype at = entryText.indexOf(Separator);
    if (at < 0)
        return {entryText, QString()};
    // Example: "Ann--12--3" splits into "Ann" and "12--3"; text without "--" is all name.
    return {entryText.left(at), entryText.mid(at + Separator.size())};
}
