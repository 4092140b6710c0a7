#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>
#include <utility>

// The record files' text form: one byte per character (ISO 8859-1), no byte-order mark,
// lines ended by CR LF on write, by LF or CR LF on read.

// Builds file content field by field. A field ends at its first character that cannot be
// stored: one above U+00FF, or a line break, which would shift every later line.
class Latin1Writer
{
public:
    void writeLine(QStringView field);
    void write(QStringView field);
    [[nodiscard]] const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Reads lines back; the last line may lack its line end and lines may be of any length.
class Latin1LineReader
{
public:
    explicit Latin1LineReader(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    // nullopt once the data is used up (not even a line end left).
    [[nodiscard]] std::optional<QString> readLine();

    // Two lines as one record; a missing second line reads as empty.
    [[nodiscard]] std::optional<std::pair<QString, QString>> readLinePair();

private:
    QByteArray m_bytes;
    qsizetype m_pos = 0;
};
