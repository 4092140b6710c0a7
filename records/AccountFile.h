#pragma once

#include "records/RecordStatus.h"

#include <QString>

#include <optional>

// The one IAX2 account, as typed in the login window.
struct AccountRecord
{
    QString userName;
    QString password;
    QString server;

    friend bool operator==(const AccountRecord&, const AccountRecord&) = default;
};

// Written at every login; read by the login window and for every call.
inline const QString AccountFileName = QStringLiteral("userinfo.bin");
// Same layout, put there by the user or an installer; only ever read.
inline const QString ImportedAccountFileName = QStringLiteral("userinfo.txt");

// Writes userinfo.bin in the working directory: user name, CR LF, the password sealed for
// this user as Base64, CR LF, server (no final line end). Never stores a password in clear:
// when the user's key is unavailable nothing is written.
[[nodiscard]] RecordStatus SaveAccount(const AccountRecord& record);

// Reads an account file; nullopt when it cannot be opened. A password line that is not
// sealed for this user is the password itself.
[[nodiscard]] std::optional<AccountRecord> LoadAccount(const QString& fileName);
