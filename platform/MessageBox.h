#pragma once

#include <QString>

#include <functional>

class QWidget;

// The program's message boxes: the application's title as caption, the warning icon on
// boxes with only OK, the question icon on Yes/No boxes, modal to the given window.
enum class MessageBoxKind
{
    Ok,
    YesNo,
};

enum class MessageBoxAnswer
{
    Ok,
    Yes,
    No,
};

void ShowMessage(QWidget* parent, const QString& text);

// True when the user answered Yes.
[[nodiscard]] bool AskYesNo(QWidget* parent, const QString& text);

// While one lives, message boxes are not shown: the responder is called on the GUI thread
// in their place and its answer is taken as the user's. A responder may run an event loop
// before it answers, as a real modal box would. Meant for tests.
class ScopedMessageBoxResponder
{
public:
    using Responder = std::function<MessageBoxAnswer(const QString& text, MessageBoxKind kind)>;

    explicit ScopedMessageBoxResponder(Responder responder);
    ~ScopedMessageBoxResponder();

    ScopedMessageBoxResponder(const ScopedMessageBoxResponder&) = delete;
    ScopedMessageBoxResponder& operator=(const ScopedMessageBoxResponder&) = delete;

private:
    Responder m_previous;
};
