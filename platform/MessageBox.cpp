/*
 * Shows the program's message boxes through runMessageBox. It passes the text to the installed
 * test responder if there is one, and otherwise runs a modal QMessageBox.
 * ScopedMessageBoxResponder swaps its responder into a function-local static and restores the
 * previous one on destruction, so nested scopes stack.
 */
#include "platform/MessageBox.h"

#include <QGuiApplication>
#include <QMessageBox>

#include <utility>

namespace {
// Only the GUI thread shows message boxes, so the responder needs no lock.
ScopedMessageBoxResponder::Responder& activeResponder()
{
    static ScopedMessageBoxResponder::Responder responder;
    return responder;
}

MessageBoxAnswer runMessageBox(QWidget* parent, const QString& text, MessageBoxKind kind)
{
    // An empty std::function tests false, so without a responder a real box is shown.
    if (const auto& responder = activeResponder())
        return responder(text, kind);

    const bool yesNo = kind == MessageBoxKind::YesNo;
    QMessageBox box(yesNo ? QMessageBox::Question : QMessageBox::Warning,
                    QGuiApplication::applicationDisplayName(), text,
                    yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
    const int result = box.exec();
    // An OK box always reports Ok, however it was closed.
    if (!yesNo)
        return MessageBoxAnswer::Ok;
    // Any result other than Yes, such as closing the box, counts as No.
    return result == QMessageBox::Yes ? MessageBoxAnswer::Yes : MessageBoxAnswer::No;
}
} // namespace

void ShowMessage(QWidget* parent, const QString& text)
{
    runMessageBox(parent, text, MessageBoxKind::Ok);
}

bool AskYesNo(QWidget* parent, const QString& text)
{
    return runMessageBox(parent, text, MessageBoxKind::YesNo) == MessageBoxAnswer::Yes;
}

// std::exchange installs the new responder and keeps the old one for the destructor to put back.
ScopedMessageBoxResponder::ScopedMessageBoxResponder(Responder responder)
    : m_previous(std::exchange(activeResponder(), std::move(responder)))
{
}

ScopedMessageBoxResponder::~ScopedMessageBoxResponder()
{
    activeResponder() = std::move(m_previous);
}
