#pragma once

#include "platform/MessageBox.h"
#include "telephony/PhoneControl.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

// What the windows asked of the phone, in order.
class RecordingPhone final : public PhoneControl
{
public:
    RecordingPhone() = default;
    virtual ~RecordingPhone() = default;
    RecordingPhone(const RecordingPhone&) = delete;
    RecordingPhone& operator=(const RecordingPhone&) = delete;

    int PlaceCall(const QString& number) override
    {
        calls << QStringLiteral("PlaceCall(%1)").arg(number);
        return 1;
    }
    bool RegisterTextFileAccount() override
    {
        calls << QStringLiteral("RegisterTextFileAccount");
        return false;
    }
    bool RegisterAccount(const QString& userName, const QString& password,
                         const QString& server) override
    {
        calls << QStringLiteral("RegisterAccount(%1,%2,%3)").arg(userName, password, server);
        return true;
    }

    QStringList calls;
};

// Each test in a fresh working directory, where the record files live, with the user's key
// kept there too; message boxes are answered and remembered instead of shown.
class WindowsTestBench
{
public:
    WindowsTestBench()
        : m_previousDir(QDir::currentPath()),
          m_responder([this](const QString& text, MessageBoxKind) {
              messages << text;
              return MessageBoxAnswer::Ok;
          })
    {
        qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toLocal8Bit());
        QDir::setCurrent(m_dir.path());
    }
    ~WindowsTestBench() { QDir::setCurrent(m_previousDir); }
    WindowsTestBench(const WindowsTestBench&) = delete;
    WindowsTestBench& operator=(const WindowsTestBench&) = delete;

    [[nodiscard]] static QByteArray readFile(const QString& name)
    {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    RecordingPhone phone;
    QStringList messages;

private:
    QTemporaryDir m_dir;
    QString m_previousDir;
    ScopedMessageBoxResponder m_responder;
};

// Shows the window and waits until it has the keyboard.
inline bool showActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// The widgets Tab visits from the current focus, `count` presses.
inline QList<QWidget*> tabWalk(QWidget& window, int count)
{
    QList<QWidget*> visited;
    for (int i = 0; i < count; ++i) {
        QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
        visited << window.focusWidget();
    }
    return visited;
}

// Every bitmap button names its role for screen readers and in its tooltip.
inline void verifyButtonRoles(const QWidget& window, const QStringList& captions)
{
    for (const QString& caption : captions) {
        const auto* button = window.findChild<QAbstractButton*>(caption);
        QVERIFY2(button, qPrintable(caption));
        QVERIFY2(!button->accessibleName().isEmpty(), qPrintable(caption));
        QCOMPARE(button->toolTip(), button->accessibleName());
    }
}
