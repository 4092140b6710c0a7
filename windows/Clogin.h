#pragma once

#include "windows/ShapedDialog.h"

class CBitmapButton;
class CKorvelLabel;
class PhoneControl;
class QLineEdit;

// The sign-in window: server, user name and password, filled from the saved account. Each
// opening is a new object run modally; confirming saves the account and registers it.
class Clogin : public ShapedDialog
{
public:
    explicit Clogin(PhoneControl& phone, QWidget* parent = nullptr);

    // Saves the typed account, registers userinfo.txt's account and then the typed one, and
    // closes the window with the OK result.
    void OnLogin();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createControls();
    void OnInitDialog();
    [[nodiscard]] bool PreTranslateMessage(const QEvent& event);

    QLineEdit* m_editUser = nullptr;
    QLineEdit* m_editPassword = nullptr;
    QLineEdit* m_editServer = nullptr;
    PhoneControl& m_pMainDlg;
    CBitmapButton* m_btnLogin = nullptr;
    CBitmapButton* m_btnCancel = nullptr;
    CKorvelLabel* m_lblUser = nullptr;
    CKorvelLabel* m_lblPassword = nullptr;
    CKorvelLabel* m_lblServer = nullptr;
};
