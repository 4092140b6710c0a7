// One start of the phone, offscreen: how long from the process's start until the main window
// is up and idle, and how much memory it then holds. Prints one JSON line; report.sh repeats it.
#include "app/CQUENDRIXApp.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

// Milliseconds since the kernel started this process (clock-tick resolution).
double millisSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command name, which may hold blanks, start behind its ')'.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble(); // field 22 of the whole line
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = static_cast<double>(now.tv_sec) * 1000.0 + now.tv_nsec / 1.0e6;
    return nowMs - startTicks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QTemporaryDir scratch;
    QDir::setCurrent(scratch.path());
    ScopedMessageBoxResponder boxes([](const QString&, MessageBoxKind) {
        return MessageBoxAnswer::Ok; // "Sound Card Not Detected " on machines without one
    });

    double shownMs = 0;
    long idleRss = 0;
    CQUENDRIXDlg::Services services;
    services.runLogin = [&shownMs, &idleRss](CQUENDRIXDlg& dlg) {
        // Runs at the end of the initialisation; the timer fires once the window runs.
        QTimer::singleShot(0, &dlg, [&shownMs, &idleRss, &dlg] {
            shownMs = millisSinceProcessStart();
            QTimer::singleShot(1000, &dlg, [&idleRss, &dlg] {
                idleRss = residentKilobytes();
                dlg.reject();
            });
        });
        return true;
    };
    services.playSound = [](const QString&, bool) {};
    services.stopSound = [] {};
    CQUENDRIXApp app(QStringLiteral("quendrix-startup-probe-%1").arg(getpid()), services);
    (void)app.InitInstance();
    std::printf("{\"shown_ms\":%.1f,\"idle_rss_kb\":%ld}\n", shownMs, idleRss);
    return shownMs > 0 ? 0 : 1;
}
