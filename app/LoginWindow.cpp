/*
 * Shows a simple form for the IAX server, user name and password, filled from the saved account
 * file when one can be loaded. Confirming saves what was typed, asks the main dialog to register
 * from the text file and then with the typed values, and closes the form as accepted.
 * RunLoginWindow runs the form modally and reports whether it was confirmed.
 */
#include "app/LoginWindow.h"

#include "app/CQUENDRIXDlg.h"
#include "records/AccountFile.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

namespace {

// A plain stand-in for the skinned login window: the same boxes and the same confirmation.
class PlainLogin : public QDialog
{
public:
    explicit PlainLogin(CQUENDRIXDlg& mainDlg) : m_mainDlg(mainDlg)
    {
        setWindowTitle(QStringLiteral("Login"));
        auto* form = new QFormLayout(this);
        form->addRow(QStringLiteral("IAX"), &m_server);
        form->addRow(QStringLiteral("USERNAME"), &m_user);
        form->addRow(QStringLiteral("PASSWORD"), &m_password);
        m_password.setEchoMode(QLineEdit::Password);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        form->addRow(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnLogin(); });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        // A missing or unreadable account file leaves all three boxes empty.
        const AccountRecord account = LoadAccount(AccountFileName).value_or(AccountRecord{});
        m_user.setText(account.userName);
        m_password.setText(account.password);
        m_server.setText(account.server);
    }

private:
    void OnLogin()
    {
        // The record is built in AccountRecord's order: user name, password, server.
        const AccountRecord account{m_user.text(), m_password.text(), m_server.text()};
        (void)SaveAccount(account); // registration goes ahead with the typed texts
        // Both registrations are started before the form closes, whatever the save returned.
        m_mainDlg.RegisterTextFileAccount();
        m_mainDlg.RegisterAccount(account.userName, account.password, account.server);
        accept();
    }

    CQUENDRIXDlg& m_mainDlg;
    QLineEdit m_server;
    QLineEdit m_user;
    QLineEdit m_password;
};

} // namespace

bool RunLoginWindow(CQUENDRIXDlg& mainDlg)
{
    PlainLogin login(mainDlg);
    return login.exec() == QDialog::Accepted;
}
