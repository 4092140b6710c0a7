#pragma once

#include <QLocalServer>
#include <QString>

// A lock shared by every process on the machine, held while this object lives or until the
// process dies (the kernel drops an abstract socket name with its last owner, so a crash
// leaves nothing stale behind).
class SingleInstance
{
public:
    static constexpr const char* DefaultName = "MyApp-SingleInstance";

    explicit SingleInstance(QString name = QString::fromLatin1(DefaultName));

    // False when another process holds the name, or the name cannot be taken at all.
    [[nodiscard]] bool acquire();

private:
    QString m_name;
    QLocalServer m_server;
};
