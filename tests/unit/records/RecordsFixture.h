#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Runs each test in its own empty working directory, with the user's data directory
// (where the password key lives) inside it, so nothing touches the real home.
class RecordsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_formerDir = QDir::currentPath();
        m_formerDataHome = qgetenv("XDG_DATA_HOME");
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
        useDataHome(QStringLiteral("data"));
    }

    void TearDown() override
    {
        QDir::setCurrent(m_formerDir);
        qputenv("XDG_DATA_HOME", m_formerDataHome);
    }

    // Points the per-user key at another folder, as if another user were running.
    void useDataHome(const QString& folder) const
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(folder)));
    }

    static QByteArray fileBytes(const QString& name)
    {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    static void writeFile(const QString& name, QByteArrayView bytes)
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes.data(), bytes.size()), bytes.size());
    }

    QTemporaryDir m_dir;

private:
    QString m_formerDir;
    QByteArray m_formerDataHome;
};
