/*
 * Checks that parseExtension maps each extension name and its keypad digit spelling to the same
 * ExtensionKind, and returns no value for a digit string one key off, a spelling too short or too
 * long, the empty string and an upper-case name.
 */
#include <gtest/gtest.h>

#include "testpeer/Extension.h"

namespace iax2::testpeer {
namespace {

TEST(Extension, NamesAndTheirKeypadSpellingsReachTheSameExtension)
{
    struct Case
    {
        const char* number;
        std::optional<ExtensionKind> kind;
    };
    const Case cases[] = {
        {"echo", ExtensionKind::Echo},
        {"3246", ExtensionKind::Echo},
        {"tone", ExtensionKind::Tone},
        {"8663", ExtensionKind::Tone},
        {"7464", ExtensionKind::Ring},
        {"2879", ExtensionKind::Busy},
        {"2664378466", ExtensionKind::Congestion},
        {"hangup2", ExtensionKind::Hangup},
        {"3247", std::nullopt},  // one key off
        {"324", std::nullopt},   // too short
        {"32466", std::nullopt}, // too long
        {"", std::nullopt},
        {"ECHO", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto extension = parseExtension(c.number);
        // Failing here ends the test, so *c.kind below is only read when both sides hold a value.
        ASSERT_EQ(extension.has_value(), c.kind.has_value()) << '"' << c.number << '"';
        if (extension) {
            EXPECT_EQ(extension->kind, *c.kind) << c.number;
        }
    }
}

} // namespace
} // namespace iax2::testpeer
