#pragma once

#include "PulseServer.h"

#include <QtTest>

#include <memory>

// main() of a test run twice by ctest: with QUENDRIX_TEST_AUDIO=pulse it starts a private
// PulseAudio server and runs WithServer(server), otherwise it hides every server and runs
// WithoutServer. Qt and ALSA look for the server once per process, hence two runs.
template <typename App, typename WithoutServer, typename WithServer>
int runAudioTest(int argc, char** argv)
{
    const bool pulse = qgetenv("QUENDRIX_TEST_AUDIO") == "pulse";
    std::unique_ptr<PulseServer> server;
    if (pulse)
        server = std::make_unique<PulseServer>();
    else
        PulseServer::pointAtNoServer();
    App app(argc, argv);
    if (pulse) {
        WithServer test(*server);
        return QTest::qExec(&test, argc, argv);
    }
    WithoutServer test;
    return QTest::qExec(&test, argc, argv);
}
