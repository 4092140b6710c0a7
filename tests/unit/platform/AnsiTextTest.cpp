/*
 * Checks toAnsi and fromAnsi against the current LC_CTYPE. Under C.UTF-8, text maps to and from
 * UTF-8. Under C, only ASCII survives, and anything that cannot be represented becomes '?'.
 * ScopedCtype is built inside each loop pass, so every case runs in its own locale and the former
 * one returns before the next case.
 */
#include "platform/AnsiText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// Switches LC_CTYPE for one test and puts the former one back.
class ScopedCtype
{
public:
    // setlocale with nullptr only queries the locale. The result is copied into a std::string
    // because a later setlocale call may overwrite the buffer it points to.
    explicit ScopedCtype(const char* name) : m_former(std::setlocale(LC_CTYPE, nullptr))
    {
        m_active = std::setlocale(LC_CTYPE, name) != nullptr;
    }
    ~ScopedCtype() { std::setlocale(LC_CTYPE, m_former.c_str()); }
    ScopedCtype(const ScopedCtype&) = delete;
    ScopedCtype& operator=(const ScopedCtype&) = delete;
    [[nodiscard]] bool active() const { return m_active; }

private:
    std::string m_former;
    bool m_active = false;
};

struct Case
{
    const char* locale;
    QString text;
    QByteArray bytes;
};

TEST(AnsiText, EncodesInTheLocaleCodePageWithQuestionMarksForTheRest)
{
    // 0xD83D is a high surrogate with no low half; in the UTF-8 case it must become a single '?'.
    const QString loneHigh(QChar(0xD83D));
    const Case cases[] = {
        {"C.UTF-8", "", ""},
        {"C.UTF-8", "Zo\u00eb \u20ac1",
         "Zo\xc3\xab \xe2\x82\xac"
         "1"},
        {"C.UTF-8", QString::fromUtf8("\xf0\x9f\x93\x9e"), "\xf0\x9f\x93\x9e"},
        {"C.UTF-8", "a" + loneHigh + "b", "a?b"},
        {"C", "Zo\u00eb", "Zo?"},
        {"C",
         QString::fromUtf8("1\xf0\x9f\x93\x9e"
                           "2"),
         "1?2"},
    };
    for (const Case& c : cases) {
        ScopedCtype locale(c.locale);
        ASSERT_TRUE(locale.active()) << c.locale;
        EXPECT_EQ(toAnsi(c.text), c.bytes) << c.locale << " " << c.text.toStdString();
    }
}

TEST(AnsiText, DecodesInTheLocaleCodePageWithQuestionMarksForBadBytes)
{
    const Case cases[] = {
        {"C.UTF-8", "", ""},
        {"C.UTF-8", "Zo\u00eb \u20ac", "Zo\xc3\xab \xe2\x82\xac"},
        {"C.UTF-8", "a?b",
         "a\xff"
         "b"},
        {"C.UTF-8", "end??", "end\xe2\x82"},
        {"C", "Zo??", "Zo\xc3\xab"},
        {"C", "plain 123", "plain 123"},
    };
    for (const Case& c : cases) {
        ScopedCtype locale(c.locale);
        ASSERT_TRUE(locale.active()) << c.locale;
        EXPECT_EQ(fromAnsi(c.bytes), c.text) << c.locale << " " << c.bytes.toStdString();
    }
}

TEST(AnsiText, LongTextSurvivesTheRoundTrip)
{
    ScopedCtype locale("C.UTF-8");
    ASSERT_TRUE(locale.active());
    QString text;
    // i % 0x300 cycles through code points 0x20 to 0x31F, none of them surrogates, so all 2000
    // characters must survive the round trip exactly.
    for (int i = 0; i < 2000; ++i)
        text += QChar(0x20 + i % 0x300);
    EXPECT_EQ(fromAnsi(toAnsi(text)), text);
}

} // namespace
