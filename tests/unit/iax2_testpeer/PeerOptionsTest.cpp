/*
 * Tests the peer's command-line parser: each option reaching PeerConfig or the origination list,
 * accounts read from a file, and a table of arguments that must each be refused.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "testpeer/PeerOptions.h"

namespace iax2::testpeer {
namespace {

// Copies the initializer list into a vector so a test can write the arguments inline.
Expected<PeerOptions, std::string> parse(std::initializer_list<std::string_view> args)
{
    const std::vector<std::string_view> list(args);
    return parsePeerOptions(list);
}

TEST(PeerOptions, ReadsEveryOption)
{
    // "--ping-interval 0.5" and "--exit-after 3" are seconds that become 500 ms and 3000 ms;
    // "100,1.5,tone" is user, delay of 1.5 s and extension, while a bare "101" falls back to echo.
    auto options =
        parse({"--port",          "4570",  "--bind",        "::1", "--account",     "100:se:cret",
               "--account",       "101:x", "--min-refresh", "2",   "--max-refresh", "90",
               "--ping-interval", "0.5",   "--caller",      "300", "--originate",   "100,1.5,tone",
               "--originate",     "101",   "--exit-after",  "3"});
    ASSERT_TRUE(options) << options.error();
    const PeerConfig& config = options->config;
    EXPECT_EQ(config.port, 4570);
    EXPECT_EQ(config.bindHost, "::1");
    ASSERT_EQ(config.accounts.size(), 2U);
    EXPECT_EQ(config.accounts[0].secret, "se:cret"); // only the first colon separates
    EXPECT_EQ(config.minRefresh, std::chrono::seconds{2});
    EXPECT_EQ(config.maxRefresh, std::chrono::seconds{90});
    EXPECT_EQ(config.pingInterval, Millis{500});
    EXPECT_EQ(config.callerNumber, "300");
    ASSERT_EQ(options->originations.size(), 2U);
    EXPECT_EQ(options->originations[0].after, Millis{1500});
    EXPECT_EQ(options->originations[0].extension, "tone");
    EXPECT_EQ(options->originations[1].extension, "echo");
    EXPECT_EQ(options->exitAfter, Millis{3000});
}

TEST(PeerOptions, ReadsAccountsFromAFile)
{
    const std::string path = ::testing::TempDir() + "testpeer-accounts.txt";
    // The comment line and the blank line are skipped and the CR of the CRLF line is not kept in
    // the secret; file accounts come before the "--account" given after the option.
    std::ofstream(path) << "# test accounts\n100:one\r\n\n101:two:three\n";
    auto options = parse({"--account-file", path, "--account", "102:x"});
    ASSERT_TRUE(options) << options.error();
    const auto& accounts = options->config.accounts;
    ASSERT_EQ(accounts.size(), 3U);
    EXPECT_EQ(accounts[0].secret, "one");
    EXPECT_EQ(accounts[1].secret, "two:three");

    // One malformed line fails the whole file, as does a file that cannot be opened.
    std::ofstream(path) << "100:one\nbroken\n";
    EXPECT_FALSE(parse({"--account-file", path}));
    EXPECT_FALSE(parse({"--account-file", path + ".missing"}));
    std::remove(path.c_str());
}

TEST(PeerOptions, RefusesBadArguments)
{
    // Each entry must fail alone: port out of range or missing its value, an empty user or secret,
    // a refresh of zero or with a fraction, a zero ping, bad or negative exit times, empty or
    // malformed originations, an unknown extension, a minimum above the maximum, and an unknown
    // option.
    const std::vector<std::vector<std::string_view>> bad = {
        {"--port", "65536"},
        {"--port", "-1"},
        {"--port"},
        {"--account", "nocolon"},
        {"--account", ":secret"},
        {"--account", "100:"},
        {"--min-refresh", "0"},
        {"--min-refresh", "1.5"},
        {"--ping-interval", "0"},
        {"--exit-after", "abc"},
        {"--exit-after", "-2"},
        {"--originate", ""},
        {"--originate", "100,x"},
        {"--originate", "100,1,"},
        {"--originate", "100,1,nosuch"},
        {"--min-refresh", "90", "--max-refresh", "60"},
        {"--frobnicate"},
    };
    for (const auto& args : bad) {
        // The message names the first and last argument so a failing entry can be told apart.
        EXPECT_FALSE(parsePeerOptions(args)) << args.front() << " " << args.back();
    }
}

} // namespace
} // namespace iax2::testpeer
