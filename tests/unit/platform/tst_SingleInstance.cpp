#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

#include <cstdio>

// Each lock holder is this executable run again with "--hold <name>": it reports whether it
// got the lock, then keeps it until it is killed or its stdin closes.
namespace {

int holdLock(const QString& name)
{
    SingleInstance lock(name);
    const bool held = lock.acquire();
    std::fputs(held ? "held\n" : "busy\n", stdout);
    std::fflush(stdout);
    if (!held)
        return 1;
    char line[16];
    while (std::fgets(line, sizeof line, stdin)) {
    }
    return 0;
}

} // namespace

class tst_SingleInstance : public QObject
{
    Q_OBJECT

private:
    QString m_name = QString("quendrix-test-lock-%1").arg(QCoreApplication::applicationPid());

    // Starts a holder and returns its first answer ("held" or "busy").
    QByteArray startHolder(QProcess& process)
    {
        process.start(QCoreApplication::applicationFilePath(), {"--hold", m_name});
        if (!process.waitForStarted(10000) || !process.waitForReadyRead(10000))
            return "no answer";
        return process.readLine().trimmed();
    }

    static void killByPid(QProcess& process)
    {
        process.kill(); // SIGKILL to that one PID: nothing gets to clean up
        QVERIFY(process.waitForFinished(10000));
    }

private slots:
    void secondProcessFailsWhileTheFirstLivesAndSucceedsAfterItDies()
    {
        QProcess first, second, third;
        QCOMPARE(startHolder(first), QByteArray("held"));

        QCOMPARE(startHolder(second), QByteArray("busy"));
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 1);
        SingleInstance here(m_name);
        QVERIFY(!here.acquire());

        killByPid(first);
        QCOMPARE(startHolder(third), QByteArray("held"));
        QVERIFY(!here.acquire());
        killByPid(third);
        QVERIFY(here.acquire());
    }

    void lockIsReleasedWithItsObjectAndHeldOnlyOnce()
    {
        {
            SingleInstance lock(m_name);
            QVERIFY(lock.acquire());
            QVERIFY(lock.acquire());
            SingleInstance other(m_name);
            QVERIFY(!other.acquire());
        }
        SingleInstance again(m_name);
        QVERIFY(again.acquire());
    }

    void differentNamesDoNotCollide()
    {
        SingleInstance a(m_name + "-a"), b(m_name + "-b");
        QVERIFY(a.acquire());
        QVERIFY(b.acquire());
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--hold")
        return holdLock(QString::fromLocal8Bit(argv[2]));
    tst_SingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_SingleInstance.moc"
