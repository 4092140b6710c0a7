/*
 * The phonebook window over the contact store m_store. The list shows the store's texts, and
 * selecting a row copies that contact into the name and number fields. Add, Edit and Delete call
 * the store and pass its RecordStatus to afterChange, which shows messages and refills the list.
 * The list is reloaded from the store on show, on hide and on each activation change. m_nSelIndex
 * holds the last selected row, or -1.
 */
#include "windows/CPhonebook.h"

#include "platform/MessageBox.h"
#include "skin/CBitmapButton.h"
#include "skin/CKorvelLabel.h"
#include "skin/DialogUnits.h"
#include "telephony/PhoneControl.h"

#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>

CPhonebook::CPhonebook(PhoneControl& phone, QWidget* parent)
    : ShapedDialog(parent, QStringLiteral("199"), kPurpleKey, QSize(250, 415)), m_pMainDlg(phone)
{
    setWindowTitle(QStringLiteral("Phonebook"));
    createControls();
}

// In template order, which is also the tab order.
void CPhonebook::createControls()
{
    addBackgroundPicture(QStringLiteral("picture1057"));
    m_listContacts = new QListWidget(this);
    m_listContacts->setObjectName(QStringLiteral("m_listContacts"));
    m_listContacts->setAccessibleName(QStringLiteral("Contacts"));
    m_listContacts->setGeometry(DuRect(21, 36, 123, 102));
    m_listContacts->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_editName = new QLineEdit(this);
    m_editName->setObjectName(QStringLiteral("m_editName"));
    m_editName->setAccessibleName(QStringLiteral("Name"));
    m_editName->setGeometry(DuRect(52, 153, 83, 14));
    m_editNumber = new QLineEdit(this);
    m_editNumber->setObjectName(QStringLiteral("m_editNumber"));
    m_editNumber->setAccessibleName(QStringLiteral("Number"));
    m_editNumber->setGeometry(DuRect(52, 170, 83, 14));
    m_lblName = new CKorvelLabel(QStringLiteral("NAME"), this);
    m_lblName->setGeometry(DuRect(19, 158, 25, 8));
    m_lblNumber = new CKorvelLabel(QStringLiteral("NUMBER"), this);
    m_lblNumber->setGeometry(DuRect(19, 174, 28, 8));
    m_btnAdd = addBitmapButton(QStringLiteral("cmdpbadd"), {11, 225}, {35, 15},
                               QStringLiteral("Add contact"));
    m_btnEdit = addBitmapButton(QStringLiteral("cmdpbedit"), {47, 226}, {29, 14},
                                QStringLiteral("Edit contact"));
    m_btnDelete = addBitmapButton(QStringLiteral("cmdpbdelete"), {76, 226}, {36, 14},
                                  QStringLiteral("Delete contact"));
    m_btnCall = addBitmapButton(QStringLiteral("cmdpbcall"), {112, 225}, {34, 14},
                                QStringLiteral("Call contact"));
    m_btnClose = addBitmapButton(QStringLiteral("cmdclose"), {130, 4}, {9, 9},
                                 QStringLiteral("Close phonebook"));
    // AutoLoad results are ignored.
    for (CBitmapButton* button : {m_btnClose, m_btnAdd, m_btnEdit, m_btnDelete, m_btnCall}) {
        (void)button->AutoLoad();
    }

    connect(m_btnAdd, &QAbstractButton::clicked, this, &CPhonebook::OnAdd);
    connect(m_btnEdit, &QAbstractButton::clicked, this, &CPhonebook::OnEdit);
    connect(m_btnDelete, &QAbstractButton::clicked, this, &CPhonebook::OnDelete);
    connect(m_btnCall, &QAbstractButton::clicked, this, &CPhonebook::OnCall);
    connect(m_btnClose, &QAbstractButton::clicked, this, &QDialog::accept);
    // showList blocks signals, so only the user's selection changes reach OnSelect.
    connect(m_listContacts, &QListWidget::itemSelectionChanged, this, &CPhonebook::OnSelect);
}

std::optional<qsizetype> CPhonebook::selectedRow() const
{
    const QList<QListWidgetItem*> selected = m_listContacts->selectedItems();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    // Rows match contacts() because showList fills the list from that same list.
    return m_listContacts->row(selected.first());
}

void CPhonebook::OnSelect()
{
    const std::optional<qsizetype> row = selectedRow();
    // Becomes -1 only when the user clears the selection; refilling the list leaves it unchanged.
    m_nSelIndex = row ? static_cast<int>(*row) : -1;
    if (!row) {
        return;
    }
    // The store keeps each contact's own name and number, so a name holding "--" shows whole.
    const ContactEntry& contact = m_store.contacts().at(*row);
    m_editName->setText(contact.name);
    m_editNumber->setText(contact.number);
}

void CPhonebook::OnAdd()
{
    // The typed texts stay in the fields after an add.
    afterChange(m_store.AddContact(m_editName->text(), m_editNumber->text()));
}

void CPhonebook::OnEdit()
{
    // With no remembered selection, Edit only rewrites and reloads the store and ignores the
    // fields; both results are ignored.
    if (m_nSelIndex == -1) {
        (void)m_store.RewriteContacts();
        (void)m_store.LoadContacts();
        showList();
        return;
    }
    const RecordStatus status =
        m_store.ReplaceContact(selectedRow(), m_editName->text(), m_editNumber->text());
    // Typed texts are only let go once they are safely in the file.
    if (status.ok()) {
        m_editName->clear();
        m_editNumber->clear();
        m_nSelIndex = -1;
    }
    afterChange(status);
}

void CPhonebook::OnDelete()
{
    // The fields are cleared whatever the delete's outcome, and DeleteContact may get an empty
    // row.
    m_editName->clear();
    m_editNumber->clear();
    afterChange(m_store.DeleteContact(selectedRow()));
}

void CPhonebook::OnCall()
{
    const std::optional<qsizetype> row = selectedRow();
    if (!row) {
        return; // nothing chosen, nothing to dial
    }
    const QString number = m_store.contacts().at(*row).number;
    // The window closes before the call is placed.
    accept();
    m_pMainDlg.PlaceCall(number);
}

void CPhonebook::afterChange(const RecordStatus& status)
{
    // Only Rejected and WriteFailed show a message. Every other outcome refreshes silently.
    if (status.outcome() == RecordOutcome::Rejected) {
        // Refused input changes nothing, not even the selection, so it can be corrected.
        ShowMessage(this, status.message());
        return;
    }
    if (status.outcome() == RecordOutcome::WriteFailed) {
        ShowMessage(this, status.message());
    }
    // A failed write still refreshes, so the list shows whatever the store now holds.
    showList();
}

void CPhonebook::LoadContacts()
{
    (void)m_store.LoadContacts();
    showList();
}

// The list on screen is the store's list; refilling it drops the selection, not m_nSelIndex.
void CPhonebook::showList()
{
    // Without the blocker, clear() would fire itemSelectionChanged, and OnSelect would reset
    // m_nSelIndex.
    const QSignalBlocker quiet(m_listContacts);
    m_listContacts->clear();
    m_listContacts->addItems(m_store.contacts().texts());
}

void CPhonebook::showEvent(QShowEvent* event)
{
    ShapedDialog::showEvent(event);
    // Each showing reloads, so edits made elsewhere while hidden appear.
    LoadContacts();
}

void CPhonebook::hideEvent(QHideEvent* event)
{
    ShapedDialog::hideEvent(event);
    LoadContacts();
}

void CPhonebook::changeEvent(QEvent* event)
{
    // Fires on both gaining and losing activation; each reload drops the list selection but keeps
    // the fields and m_nSelIndex.
    if (event->type() == QEvent::ActivationChange) {
        LoadContacts();
    }
    // The base class sees the event after the reload.
    ShapedDialog::changeEvent(event);
}
