#pragma once

#include "windows/ShapedDialog.h"

class CBitmapButton;
class PhoneControl;
class QListWidget;

// The recent-calls window: the remote numbers of the call log as it stood when the window was
// made, oldest first. A double click dials one; Clear empties the log. The main window makes a
// new one for every press of its button; each destroys itself once hidden, so make it with new.
class CCalllist : public ShapedDialog
{
public:
    CCalllist(PhoneControl& phone, QWidget* parent);

    void OnClear();

    void done(int result) override;

private:
    void createControls();
    void OnInitDialog();
    void OnDial();

    QListWidget* m_listCalls = nullptr;
    CBitmapButton* m_btnClear = nullptr;
    CBitmapButton* m_btnCancel = nullptr;
    PhoneControl& m_pMainDlg;
};
