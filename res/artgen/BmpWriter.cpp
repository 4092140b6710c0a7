/*
 * Serialises a QImage into an uncompressed BMP byte stream in memory, then writes it to the file
 * in one call. Indexed images keep their palette and one byte per pixel. Any other format is
 * converted to RGB32 and stored as three bytes per pixel in blue, green, red order. Rows are
 * stored bottom-up and padded with zeros to a multiple of four bytes.
 */
#include "BmpWriter.h"

#include <QByteArray>
#include <QFile>
#include <QtEndian>

namespace art {
namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;

// Appends the value as two little-endian bytes, the byte order of every BMP header field.
void put16(QByteArray& out, quint16 value)
{
    const quint16 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), sizeof le);
}

void put32(QByteArray& out, quint32 value)
{
    const quint32 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), sizeof le);
}

// Returns every row bottom-up, each exactly rowBytes long with its padding bytes left zero.
// Indexed rows copy the scan line's palette indices, and other rows store each pixel as blue,
// green, red.
QByteArray pixelRows(const QImage& image, bool indexed, int rowBytes)
{
    QByteArray rows;
    rows.reserve(rowBytes * image.height());
    for (int y = image.height() - 1; y >= 0; --y) { // bottom-up
        QByteArray row(rowBytes, '\0');
        for (int x = 0; x < image.width(); ++x) {
            if (indexed) {
                row[x] = static_cast<char>(image.constScanLine(y)[x]);
                continue;
            }
            const QRgb c = image.pixel(x, y);
            row[3 * x] = static_cast<char>(qBlue(c));
            row[3 * x + 1] = static_cast<char>(qGreen(c));
            row[3 * x + 2] = static_cast<char>(qRed(c));
        }
        rows.append(row);
    }
    return rows;
}

} // namespace

bool writeBmp(const QImage& image, const QString& path)
{
    const bool indexed = image.format() == QImage::Format_Indexed8;
    const int bits = indexed ? 8 : 24;
    // Rows round up to whole 32-bit words: a 10-pixel 24-bit row needs 30 bytes and is padded to
    // 32, and a 10-pixel 8-bit row needs 10 and is padded to 12.
    const int rowBytes = ((image.width() * bits + 31) / 32) * 4;
    // An indexed image always writes a full 256-entry table of four bytes each, so its pixel data
    // starts at 14 + 40 + 1024 = 1078.
    const int tableBytes = indexed ? 4 * 256 : 0;
    const int offset = kFileHeaderSize + kInfoHeaderSize + tableBytes;
    const QByteArray rows =
        pixelRows(indexed ? image : image.convertToFormat(QImage::Format_RGB32), indexed, rowBytes);

    QByteArray out;
    out.append("BM");
    // Total file size, then both reserved 16-bit fields as one zero word, then the offset of the
    // pixel data.
    put32(out, static_cast<quint32>(offset + rows.size()));
    put32(out, 0);
    put32(out, static_cast<quint32>(offset));
    put32(out, kInfoHeaderSize);
    put32(out, static_cast<quint32>(image.width()));
    // A positive height marks the rows as stored bottom-up, matching the order pixelRows produces.
    put32(out, static_cast<quint32>(image.height()));
    put16(out, 1);
    put16(out, static_cast<quint16>(bits));
    put32(out, 0); // no compression
    put32(out, static_cast<quint32>(rows.size()));
    put32(out, 2835); // 72 dpi
    put32(out, 2835);
    // Colours used is 256 for the padded table and 0 without one; the important-colours field that
    // follows is zero.
    put32(out, indexed ? 256 : 0);
    put32(out, 0);
    if (indexed) {
        QList<QRgb> table = image.colorTable();
        // A shorter colour table is padded with black, so exactly 256 entries follow the header,
        // as it states.
        table.resize(256, qRgb(0, 0, 0));
        for (QRgb c : table) {
            out.append(static_cast<char>(qBlue(c)));
            out.append(static_cast<char>(qGreen(c)));
            out.append(static_cast<char>(qRed(c)));
            out.append('\0');
        }
    }
    out.append(rows);

    QFile file(path);
    // Returns false if the file cannot be opened or fewer bytes are written than were built.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(out) == out.size();
}

} // namespace art
