#pragma once

#include <QString>

#include <utility>

enum class RecordOutcome
{
    Ok,
    Rejected,    // the input was refused; the message is meant for the user as is
    Unavailable, // the file could not be opened or is held by another program
    WriteFailed, // nothing or not all was written; the file keeps its former content
};

// The result of a records operation, with a message a window can show.
class [[nodiscard]] RecordStatus
{
public:
    RecordStatus() = default;
    RecordStatus(RecordOutcome outcome, QString message)
        : m_outcome(outcome), m_message(std::move(message))
    {
    }

    [[nodiscard]] bool ok() const { return m_outcome == RecordOutcome::Ok; }
    [[nodiscard]] RecordOutcome outcome() const { return m_outcome; }
    [[nodiscard]] const QString& message() const { return m_message; }

private:
    RecordOutcome m_outcome = RecordOutcome::Ok;
    QString m_message;
};

// Messages naming the file and the system's reason, for open and write failures.
[[nodiscard]] RecordStatus openFailure(const QString& fileName, int error);
[[nodiscard]] RecordStatus writeFailure(const QString& fileName, int error);
