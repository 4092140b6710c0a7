/*
 * Blocks SIGINT, SIGTERM and SIGUSR1 in the constructing thread, then starts a thread that takes
 * them with sigwait. A stop signal sets the flag and calls onStop. The destructor ends the thread
 * by sending it SIGUSR1.
 */
#include "SignalWatcher.h"

#include <csignal>

namespace iaxcli {
namespace {

sigset_t watchedSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGUSR1); // our own wake-up when closing
    return set;
}

} // namespace

SignalWatcher::SignalWatcher(std::function<void()> onStop) : m_onStop(std::move(onStop))
{
    const sigset_t set = watchedSignals();
    // Blocked before the thread starts so that the watcher inherits the mask.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    m_watcher = std::thread([this] { watch(); });
    m_thread = m_watcher.native_handle();
}

SignalWatcher::~SignalWatcher()
{
    // Set before SIGUSR1 is sent, so the loop sees it right after sigwait returns.
    m_closing = true;
    pthread_kill(m_thread, SIGUSR1);
    m_watcher.join();
}

void SignalWatcher::watch()
{
    const sigset_t set = watchedSignals();
    while (!m_closing.load()) {
        int signal = 0;
        // A failed wait and the closing signal only re-check m_closing.
        if (sigwait(&set, &signal) != 0 || signal == SIGUSR1) {
            continue;
        }
        m_stopRequested = true;
        m_onStop();
    }
}

} // namespace iaxcli
