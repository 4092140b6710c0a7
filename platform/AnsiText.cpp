/*
 * Converts between QString and the locale's code page with iconv, always through UTF-32LE bytes.
 * toAnsi first replaces lone surrogates, then encodes the text with toWide; Converter::run writes
 * '?' for each 4-byte unit that iconv rejects. fromAnsi runs the other way, skipping one input
 * byte per failure and inserting a UTF-32LE '?' that fromWide decodes. When the converter cannot
 * be opened, both fall back to Latin-1.
 */
#include "platform/AnsiText.h"

#include <QList>

#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>

namespace {

// Converting through UTF-32 lets a failed character be skipped as exactly one code unit.
constexpr const char* Wide = "UTF-32LE";
constexpr char Unknown = '?';

class Converter
{
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // iconv_open returns (iconv_t)-1 on failure, and only a valid descriptor is closed.
    [[nodiscard]] bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts all of input; whenever a unit of inputStep bytes cannot be converted,
    // replacement is appended in its place and the unit skipped.
    QByteArray run(QByteArrayView input, std::size_t inputStep, QByteArrayView replacement)
    {
        QByteArray out;
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = static_cast<std::size_t>(input.size());
        std::array<char, 256> buffer{};
        while (inLeft > 0) {
            char* dst = buffer.data();
            std::size_t dstLeft = buffer.size();
            const std::size_t done = iconv(m_cd, &in, &inLeft, &dst, &dstLeft);
            // Output produced before a failure is kept, so the characters ahead of a bad unit are
            // not lost.
            out.append(buffer.data(), dst - buffer.data());
            // E2BIG only means the 256-byte buffer filled, so the loop drains it and continues
            // with the rest of the input.
            if (done != static_cast<std::size_t>(-1) || errno == E2BIG)
                continue;
            // EILSEQ, or EINVAL for an incomplete sequence at the end.
            const std::size_t skip = std::min(inputStep, inLeft);
            in += skip;
            inLeft -= skip;
            out.append(replacement);
            // Resets the shift state, so a stateful encoding restarts cleanly after the skipped
            // unit. Example: with step 4, a character the code page lacks stops iconv with EILSEQ,
            // its 4 bytes are skipped and '?' is written.
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        char* dst = buffer.data();
        std::size_t dstLeft = buffer.size();
        // Input and input length are null here, which asks iconv to emit any closing shift
        // sequence.
        iconv(m_cd, nullptr, nullptr, &dst, &dstLeft);
        out.append(buffer.data(), dst - buffer.data());
        return out;
    }

private:
    iconv_t m_cd;
};

const char* localeCodeset()
{
    const char* codeset = nl_langinfo(CODESET);
    return codeset && *codeset ? codeset : "ANSI_X3.4-1968";
}

QByteArray toWide(const QString& text)
{
    // toUcs4 joins surrogate pairs into code points; lone surrogates were already replaced before
    // this call.
    const QList<uint> units = text.toUcs4();
    QByteArray wide;
    wide.reserve(units.size() * 4);
    for (uint unit : units)
        for (int shift = 0; shift < 32; shift += 8)
            wide.append(static_cast<char>((unit >> shift) & 0xFF));
    return wide;
}

QString fromWide(const QByteArray& wide)
{
    std::u32string units;
    units.reserve(static_cast<std::size_t>(wide.size() / 4));
    const auto* bytes = reinterpret_cast<const unsigned char*>(wide.constData());
    // Trailing bytes that do not make up a whole 4-byte unit are ignored.
    for (qsizetype i = 0; i + 3 < wide.size(); i += 4)
        units.push_back(char32_t(bytes[i]) | char32_t(bytes[i + 1]) << 8 |
                        char32_t(bytes[i + 2]) << 16 | char32_t(bytes[i + 3]) << 24);
    return QString::fromUcs4(units.data(), static_cast<qsizetype>(units.size()));
}

// Lone surrogates have no code point: they are unencodable like any other.
QString withoutLoneSurrogates(const QString& text)
{
    QString clean = text;
    for (qsizetype i = 0; i < clean.size(); ++i) {
        const QChar c = clean.at(i);
        // A valid pair is stepped over whole; any other surrogate, high or low, is replaced.
        if (c.isHighSurrogate() && i + 1 < clean.size() && clean.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            clean[i] = QLatin1Char(Unknown);
    }
    return clean;
}

} // namespace

QByteArray toAnsi(const QString& text)
{
    Converter converter(localeCodeset(), Wide);
    if (!converter.valid())
        return withoutLoneSurrogates(text).toLatin1();
    return converter.run(toWide(withoutLoneSurrogates(text)), 4, QByteArrayView(&Unknown, 1));
}

QString fromAnsi(QByteArrayView bytes)
{
    Converter converter(Wide, localeCodeset());
    if (!converter.valid())
        return QString::fromLatin1(bytes);
    // The replacement is a whole UTF-32LE unit, so the output stays aligned to 4 bytes for
    // fromWide.
    return fromWide(converter.run(bytes, 1, QByteArrayView("?\0\0\0", 4)));
}
