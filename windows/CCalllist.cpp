/*
 * Builds the recent-calls window on ShapedDialog. createControls lays out the background, the two
 * buttons and the list; OnInitDialog then fills the list once from the call log. A double click
 * closes the window and dials the chosen number through PhoneControl, and done schedules the
 * window's deletion.
 */
#include "windows/CCalllist.h"

#include "platform/MessageBox.h"
#include "records/CallLogStore.h"
#include "skin/CBitmapButton.h"
#include "skin/DialogUnits.h"
#include "telephony/PhoneControl.h"

#include <QListWidget>

CCalllist::CCalllist(PhoneControl& phone, QWidget* parent)
    : ShapedDialog(parent, QStringLiteral("177"), kPurpleKey, QSize(250, 356)), m_pMainDlg(phone)
{
    setWindowTitle(QStringLiteral("Recent calls"));
    createControls();
    OnInitDialog();
}

// In template order, which is also the tab order.
void CCalllist::createControls()
{
    addBackgroundPicture(QStringLiteral("picture1048"));
    m_btnClear = addBitmapButton(QStringLiteral("cmdpbclear"), {112, 189}, {50, 14},
                                 QStringLiteral("Clear call list"));
    m_btnCancel = addBitmapButton(QStringLiteral("cmbpbcancel"), {39, 189}, {50, 14},
                                  QStringLiteral("Close recent calls"));
    m_listCalls = new QListWidget(this);
    m_listCalls->setObjectName(QStringLiteral("m_listCalls"));
    m_listCalls->setAccessibleName(QStringLiteral("Recent calls"));
    m_listCalls->setGeometry(DuRect(17, 36, 130, 65));
    m_listCalls->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    connect(m_btnClear, &QAbstractButton::clicked, this, &CCalllist::OnClear);
    connect(m_btnCancel, &QAbstractButton::clicked, this, &QDialog::accept);
    // The click that starts a double click selects the item, so OnDial reads the selection.
    connect(m_listCalls, &QListWidget::itemDoubleClicked, this, &CCalllist::OnDial);
}

void CCalllist::OnInitDialog()
{
    (void)m_btnCancel->AutoLoad();
    (void)m_btnClear->AutoLoad();
    m_listCalls->clear();
    const std::optional<QStringList> remotes = LoadCallLog();
    // With no log, the message appears over the parent window and the list stays empty.
    if (!remotes) {
        ShowMessage(parentWidget(), QStringLiteral("Call list is Empty"));
    } else {
        m_listCalls->addItems(*remotes);
    }
    // The list first, not the Clear button: Enter must never empty the log unasked.
    m_listCalls->setFocus();
}

void CCalllist::OnDial()
{
    const QList<QListWidgetItem*> selected = m_listCalls->selectedItems();
    if (selected.isEmpty()) {
        return;
    }
    QString number = selected.first()->text();
    // Entries carry a direction prefix; every occurrence of either prefix is removed so that only
    // the number is dialed.
    number.remove(QStringLiteral("OutGoing----"));
    number.remove(QStringLiteral("Incoming----"));
    // A local reference is kept so the call goes through it rather than through this dialog after
    // accept.
    PhoneControl& phone = m_pMainDlg; // this window goes once hidden
    accept();
    phone.PlaceCall(number);
}

void CCalllist::OnClear()
{
    // The list is emptied even if ClearCallLog fails, since its result is ignored.
    m_listCalls->clear();
    (void)ClearCallLog();
}

// A hidden recent-calls window is never shown again, so it goes at once.
void CCalllist::done(int result)
{
    ShapedDialog::done(result);
    // deleteLater waits for the event loop, so the rest of OnDial still runs on a live object.
    deleteLater();
}
