/*
 * Checks that record operations leave files and the in-memory contact list unchanged when another
 * process holds an exclusive flock on a file, or when a write runs out of room partway. FileHolder
 * runs util-linux flock around a shell that prints "held" and then blocks reading stdin.
 * FileSizeLimit lowers RLIMIT_FSIZE so writes past a size fail. Each Operation names its file and
 * the old content. prepare writes that content and loads the contacts; expectUntouched checks the
 * outcome, a non-empty message, the file bytes and the list.
 */
#include "records/AccountFile.h"
#include "records/CallLogStore.h"
#include "records/ContactStore.h"

#include "RecordsFixture.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>

#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <span>

namespace {

// Another process holding a record file with an exclusive flock until destroyed.
class FileHolder
{
public:
    explicit FileHolder(const QString& fileName)
    {
        m_process.start(QStringLiteral("flock"),
                        {QStringLiteral("--exclusive"), fileName, QStringLiteral("sh"),
                         QStringLiteral("-c"), QStringLiteral("echo held; exec cat >/dev/null")});
        const QDeadlineTimer deadline(5000);
        // Reads output until "held" appears or the 5-second deadline passes. holding() tells
        // whether it arrived, so a holder that never starts fails the test instead of hanging it.
        while (!m_output.contains("held") && m_process.waitForReadyRead(deadline.remainingTime()))
            m_output += m_process.readAllStandardOutput();
    }

    ~FileHolder()
    {
        // Closing stdin ends cat; because the shell exec'd into cat, the flock child then exits
        // and the lock is released. kill is the fallback after 5 seconds.
        m_process.closeWriteChannel(); // cat ends, and flock with it
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(1000);
        }
    }

    [[nodiscard]] bool holding() const { return m_output.contains("held"); }

private:
    QProcess m_process;
    QByteArray m_output;
};

// Makes writes beyond a size fail with EFBIG, as a full disk would fail them.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_former);
        // By default SIGXFSZ ends the process when the limit is passed. Ignoring it first makes
        // the write fail with EFBIG instead.
        m_formerHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_former;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_former);
        std::signal(SIGXFSZ, m_formerHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_former{};
    void (*m_formerHandler)(int) = nullptr;
};

const QByteArray OldContacts = "Old\r\n1\r\n";
const QByteArray OldCallLog = "Incoming\r\n201\r\n";
const QByteArray OldAccount = "old\r\n\r\nhost";

struct Operation
{
    const char* what;
    QString file;
    QByteArray content;
    std::function<RecordStatus(ContactStore&)> run;
};

// Every operation here writes new content larger than the old, so both the held-file test and the
// size-limit test can make it fail.
const Operation Writes[] = {
    {"save account", AccountFileName, OldAccount,
     [](ContactStore&) {
         return SaveAccount({"someone new", "password", "another host"});
     }},
    {"add contact", ContactsFileName, OldContacts,
     [](ContactStore& s) { return s.AddContact("Somebody", "123456789"); }},
    {"replace contact", ContactsFileName, OldContacts,
     [](ContactStore& s) { return s.ReplaceContact(0, "Somebody", "123456789"); }},
    {"add by replacing", ContactsFileName, OldContacts,
     [](ContactStore& s) { return s.ReplaceContact(std::nullopt, "Somebody", "123456789"); }},
    {"append call", CallLogFileName, OldCallLog,
     [](ContactStore&) { return AppendCallLog("305", OutgoingDirection); }},
};

// These never grow a file past its old size, or do not write at all, so only the held-file test
// can make them fail.
const Operation OnlyWhileHeld[] = {
    {"delete contact", ContactsFileName, OldContacts,
     [](ContactStore& s) { return s.DeleteContact(0); }},
    {"clear call log", CallLogFileName, OldCallLog, [](ContactStore&) { return ClearCallLog(); }},
    {"load contacts", ContactsFileName, OldContacts,
     [](ContactStore& s) { return s.LoadContacts(); }},
};

class ExclusiveAccess : public RecordsFixture
{
protected:
    void prepare(const Operation& op)
    {
        writeFile(op.file, op.content);
        // The contacts file is rewritten every time so that m_store holds "Old--1", which
        // expectUntouched checks even for operations that do not touch contacts.
        writeFile(ContactsFileName, OldContacts);
        ASSERT_TRUE(m_store.LoadContacts().ok());
    }

    void expectUntouched(const Operation& op, const RecordStatus& status, RecordOutcome outcome)
    {
        EXPECT_EQ(status.outcome(), outcome) << op.what;
        EXPECT_FALSE(status.message().isEmpty()) << op.what;
        EXPECT_EQ(fileBytes(op.file), op.content) << op.what;
        EXPECT_EQ(m_store.contacts().texts(), QStringList{"Old--1"}) << op.what;
    }

    ContactStore m_store;
};

class HeldFiles : public ExclusiveAccess
{
protected:
    void SetUp() override
    {
        ExclusiveAccess::SetUp();
        if (QStandardPaths::findExecutable(QStringLiteral("flock")).isEmpty())
            GTEST_SKIP()
                << "flock(1) from util-linux is needed to hold a file from another process";
    }
};

TEST_F(HeldFiles, FileHeldByAnotherProcessIsLeftAsItWas)
{
    using Table = std::span<const Operation>;
    for (const Table table : {Table(Writes), Table(OnlyWhileHeld)}) {
        for (const Operation& op : table) {
            prepare(op);
            // The holder is destroyed at the end of each pass, releasing the lock before the next
            // prepare.
            const FileHolder holder(op.file);
            ASSERT_TRUE(holder.holding()) << op.what;
            expectUntouched(op, op.run(m_store), RecordOutcome::Unavailable);
        }
    }
}

TEST_F(HeldFiles, ReadsOfAHeldFileFindNothing)
{
    writeFile(AccountFileName, OldAccount);
    writeFile(CallLogFileName, OldCallLog);
    {
        const FileHolder account(AccountFileName);
        const FileHolder callLog(CallLogFileName);
        ASSERT_TRUE(account.holding() && callLog.holding());
        // A held file reads as if missing; once both holders are gone, the same reads succeed.
        EXPECT_EQ(LoadAccount(AccountFileName), std::nullopt);
        EXPECT_EQ(LoadCallLog(), std::nullopt);
    }
    EXPECT_TRUE(LoadAccount(AccountFileName));
    EXPECT_EQ(LoadCallLog(), QStringList{"201"});
}

TEST_F(ExclusiveAccess, FailedWriteLeavesTheOldFileWhole)
{
    for (const Operation& op : Writes) {
        prepare(op);
        RecordStatus status;
        {
            // The limit is the old size plus 4 bytes. For example, old contacts are 8 bytes, so
            // the limit is 12, and replacing with "Somebody\r\n123456789\r\n" needs 21. Every
            // write therefore fails partway, and the old file must still be whole.
            const FileSizeLimit full(static_cast<rlim_t>(op.content.size() + 4));
            status = op.run(m_store);
        }
        expectUntouched(op, status, RecordOutcome::WriteFailed);
    }
}

} // namespace
