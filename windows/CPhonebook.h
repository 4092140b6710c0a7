#pragma once

#include "records/ContactStore.h"
#include "windows/ShapedDialog.h"

#include <optional>

class CBitmapButton;
class CKorvelLabel;
class PhoneControl;
class QLineEdit;
class QListWidget;

// The phonebook: the contacts of contacts.txt in a sorted list, with add, edit, delete and call.
// Made once, hidden; every way of closing it only hides it. The list is read again from the
// file whenever the window is shown, hidden, activated or deactivated, and after each change.
class CPhonebook : public ShapedDialog
{
public:
    CPhonebook(PhoneControl& phone, QWidget* parent);

    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnCall();

    // Position chosen by the last selection change; -1 for none.
    [[nodiscard]] int selIndex() const { return m_nSelIndex; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void createControls();
    void OnSelect();
    void LoadContacts();
    void showList();
    [[nodiscard]] std::optional<qsizetype> selectedRow() const;
    // Shows the change; the store's refusals and failed writes are the user's to know.
    void afterChange(const RecordStatus& status);

    QLineEdit* m_editName = nullptr;
    QLineEdit* m_editNumber = nullptr;
    QListWidget* m_listContacts = nullptr;
    int m_nSelIndex = -1;
    CBitmapButton* m_btnAdd = nullptr;
    CBitmapButton* m_btnEdit = nullptr;
    CBitmapButton* m_btnDelete = nullptr;
    CBitmapButton* m_btnCall = nullptr;
    CKorvelLabel* m_lblName = nullptr;
    CKorvelLabel* m_lblNumber = nullptr;
    CBitmapButton* m_btnClose = nullptr;
    PhoneControl& m_pMainDlg;
    ContactStore m_store;
};
