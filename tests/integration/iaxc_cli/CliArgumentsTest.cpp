// Bad command lines end with status 2, a message on stderr and nothing on stdout.
#include "ChildProcess.h"

#include <gtest/gtest.h>

namespace iaxtest {
namespace {

// One bad command line: a label that is printed when an expectation fails, and the arguments that
// go after the program path.
struct BadArguments
{
    const char* why;
    std::vector<std::string> args;
};

class CliArgumentsTest : public ::testing::TestWithParam<BadArguments>
{
};

// Runs the CLI with the case's arguments and expects exit status 2 within ten seconds. The
// ChildProcess is made without merging stderr, so lines() holds stdout only, and the empty check
// shows that nothing of the refusal reached stdout.
TEST_P(CliArgumentsTest, RefusedWithStatusTwo)
{
    std::vector<std::string> argv = {IAXC_CLI_PATH};
    argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
    ChildProcess cli(argv);
    EXPECT_EQ(cli.waitForExit(10s), 2) << GetParam().why;
    EXPECT_TRUE(cli.lines().empty()) << GetParam().why;
}

// A complete account, so that a case built with withAccount is refused for its own flag and not
// for a missing account.
const std::vector<std::string> kAccount = {"--user", "100",      "--password",
                                           "pw",     "--server", "127.0.0.1"};

// Puts the account in front of the extra arguments. For example, {"--call", "1/2"} becomes the six
// account arguments followed by "--call" and "1/2".
std::vector<std::string> withAccount(std::vector<std::string> extra)
{
    extra.insert(extra.begin(), kAccount.begin(), kAccount.end());
    return extra;
}

// Each value becomes one instance of RefusedWithStatusTwo, named by its index in this list. The
// "why" text shows only in failure messages.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliArgumentsTest,
    ::testing::Values(
        BadArguments{"unknown flag", {"--frobnicate"}},
        BadArguments{"missing value", {"--timeout"}},
        BadArguments{"seconds not a number", {"--timeout", "soon"}},
        BadArguments{"negative seconds", {"--timeout", "-1"}},
        BadArguments{"seconds not finite", {"--timeout", "inf"}},
        BadArguments{"seconds with trailing text", {"--timeout", "2s"}},
        BadArguments{"port out of range", {"--local-port", "65536"}},
        BadArguments{"server port not a number", withAccount({"--server", "127.0.0.1:x"})},
        BadArguments{"repeated flag", {"--timeout", "1", "--timeout", "2"}},
        BadArguments{"user without server", {"--user", "100", "--password", "pw"}},
        BadArguments{"call without account", {"--call", "100"}},
        BadArguments{"separator in number", withAccount({"--call", "1/2"})},
        BadArguments{"separator in user", {"--user", "a@b", "--password", "pw", "--server", "h"}},
        BadArguments{"bad DTMF digit", withAccount({"--call", "1", "--dtmf", "12x"})},
        BadArguments{"call timer without a call", {"--hangup-after", "1"}},
        BadArguments{"unhold without hold", {"--answer", "--unhold-after", "1"}},
        BadArguments{"unhold before hold",
                     {"--answer", "--hold-after", "2", "--unhold-after", "1"}}));

// Success here is exit status 0 with an empty stdout, so the usage text is expected on stderr
// alone.
TEST(CliHelp, PrintsUsageOnStderrOnly)
{
    ChildProcess cli({IAXC_CLI_PATH, "--help"});
    EXPECT_EQ(cli.waitForExit(10s), 0);
    EXPECT_TRUE(cli.lines().empty());
}

} // namespace
} // namespace iaxtest
