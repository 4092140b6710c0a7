/*
 * Encodes fields as Latin-1 lines and reads them back. A field is cut at its first character that
 * cannot be stored, and reading accepts either LF or CR LF line ends.
 */
#include "records/Latin1Text.h"

namespace {

QStringView storablePrefix(QStringView field)
{
    qsizetype length = 0;
    for (const QChar c : field) {
        // Example: "Ann€1" stores "Ann", while "Zoë" is kept whole because ë is U+00EB.
        if (c.unicode() > 0xFF || c == u'\r' || c == u'\n')
            break;
        ++length;
    }
    return field.first(length);
}

} // namespace

void Latin1Writer::writeLine(QStringView field)
{
    write(field);
    m_bytes.append("\r\n");
}

void Latin1Writer::write(QStringView field)
{
    m_bytes.append(storablePrefix(field).toLatin1());
}

std::optional<QString> Latin1LineReader::readLine()
{
    // A final line end leaves m_pos exactly at the end, so no empty line is read after it.
    if (m_pos >= m_bytes.size())
        return std::nullopt;
    qsizetype end = m_bytes.indexOf('\n', m_pos);
    // next steps past the LF; without an LF, the rest of the data is the last line.
    const qsizetype next = end < 0 ? m_bytes.size() : end + 1;
    if (end < 0)
        end = m_bytes.size();
    else if (end > m_pos && m_bytes.at(end - 1) == '\r')
        --end;
    // Only a CR directly before the LF is dropped; a CR elsewhere stays in the line.
    const QString line = QString::fromLatin1(m_bytes.constData() + m_pos, end - m_pos);
    m_pos = next;
    return line;
}

std::optional<std::pair<QString, QString>> Latin1LineReader::readLinePair()
{
    std::optional<QString> first = readLine();
    if (!first)
        return std::nullopt;
    return std::pair{std::move(*first), readLine().value_or(QString())};
}
