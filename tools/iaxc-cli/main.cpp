// iaxc-cli: a command-line IAX2 client on the library's public C interface, for scripts
// and diagnostics. Events go to stdout as JSON lines, logs to stderr.
#include "CliOptions.h"
#include "CliRun.h"
#include "EventQueue.h"
#include "SignalWatcher.h"

#include <iaxc/iaxc.h>

#include <cstdio>
#include <cstring>
#include <span>

namespace {

constexpr int kBadArguments = 2;

// The C callback carries no user pointer, so the queue it feeds lives here.
iaxcli::EventQueue g_events;

int onEvent(iaxc_event event)
{
    g_events.push(event);
    return 0;
}

// Keeps the password out of `ps` output once it has been copied.
void hidePassword(std::span<char*> args)
{
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (std::strcmp(args[i], "--password") == 0) {
            std::memset(args[i + 1], 'x', std::strlen(args[i + 1]));
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::span<char*> args(argv + 1, static_cast<std::size_t>(argc - 1));
    const auto parsed = iaxcli::parseCliOptions(args);
    hidePassword(args);
    if (parsed.helpRequested) {
        std::fputs(iaxcli::usageText(), stderr);
        return 0;
    }
    if (!parsed.options) {
        std::fprintf(stderr, "iaxc-cli: %s\n%s", parsed.error.c_str(), iaxcli::usageText());
        return kBadArguments;
    }
    iaxcli::SignalWatcher signals([] { g_events.interrupt(); });
    if (iaxc_initialize(1) != 0) {
        std::fputs("iaxc-cli: the library failed to initialise\n", stderr);
        return 1;
    }
    iaxc_set_event_callback(onEvent);
    iaxcli::CliRun run(*parsed.options, g_events, [&signals] { return signals.stopRequested(); });
    const int status = run.run();
    iaxc_shutdown();
    return status;
}
