/*
 * Builds the sign-in window from dialog-unit places, fills it from the saved account file, and on
 * confirmation saves what was typed and registers it with the phone control. The constructor runs
 * createControls before OnInitDialog, because OnInitDialog fills and focuses fields that
 * createControls makes. Enter is caught in two places: an event filter on every edit and button,
 * and the window's own key handler. Both send it through PreTranslateMessage to OnLogin rather
 * than to a plain accept.
 */
#include "windows/Clogin.h"

#include "records/AccountFile.h"
#include "skin/CBitmapButton.h"
#include "skin/CKorvelLabel.h"
#include "skin/DialogUnits.h"
#include "telephony/PhoneControl.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

// Places are given in dialog units and become pixel geometry through DuRect.
QLineEdit* addEdit(QWidget* parent, const QString& name, QRect placeDu)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(DuRect(placeDu.x(), placeDu.y(), placeDu.width(), placeDu.height()));
    return edit;
}

CKorvelLabel* addLabel(QWidget* parent, const QString& text, QRect placeDu, Qt::Alignment align)
{
    auto* label = new CKorvelLabel(text, parent);
    label->setGeometry(DuRect(placeDu.x(), placeDu.y(), placeDu.width(), placeDu.height()));
    // Top alignment is always added, so the caller chooses only the horizontal alignment.
    label->setAlignment(align | Qt::AlignTop);
    return label;
}

bool isEnterKey(const QEvent& event)
{
    if (event.type() != QEvent::KeyPress) {
        return false;
    }
    // The KeyPress check above is what allows reading the event as a QKeyEvent. Modifiers are not
    // looked at, so Shift+Enter confirms too, unlike ShapedDialog's handler.
    const int key = static_cast<const QKeyEvent&>(event).key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

Clogin::Clogin(PhoneControl& phone, QWidget* parent)
    : ShapedDialog(parent, QStringLiteral("208"), kMagentaKey, DuSize(451, 169)), m_pMainDlg(phone)
{
    setWindowTitle(QStringLiteral("Login"));
    createControls();
    OnInitDialog();
}

// In template order, which is also the tab order.
void Clogin::createControls()
{
    addBackgroundPicture(QStringLiteral("picture1035"));
    m_editServer = addEdit(this, QStringLiteral("m_editServer"), {67, 39, 75, 12});
    m_editServer->setAccessibleName(QStringLiteral("IAX server"));
    m_editUser = addEdit(this, QStringLiteral("m_editUser"), {68, 58, 75, 12});
    m_editUser->setAccessibleName(QStringLiteral("User name"));
    m_editPassword = addEdit(this, QStringLiteral("m_editPassword"), {68, 81, 75, 12});
    m_editPassword->setAccessibleName(QStringLiteral("Password"));
    m_editPassword->setEchoMode(QLineEdit::Password);
    m_btnLogin =
        addBitmapButton(QStringLiteral("cmdllogin"), {40, 125}, {40, 14}, QStringLiteral("Log in"));
    m_btnCancel = addBitmapButton(QStringLiteral("cmdccancel"), {106, 126}, {39, 13},
                                  QStringLiteral("Cancel"));
    m_lblPassword = addLabel(this, QStringLiteral("PASSWORD"), {26, 84, 44, 8}, Qt::AlignLeft);
    m_lblUser = addLabel(this, QStringLiteral("USERNAME"), {25, 62, 36, 8}, Qt::AlignLeft);
    m_lblServer = addLabel(this, QStringLiteral("IAX"), {15, 42, 51, 8}, Qt::AlignHCenter);

    connect(m_btnLogin, &QAbstractButton::clicked, this, &Clogin::OnLogin);
    connect(m_btnCancel, &QAbstractButton::clicked, this, &QDialog::reject);
    // Enter anywhere confirms, so no button may take it as its own click.
    const QList<QWidget*> keyTakers{m_editServer, m_editUser, m_editPassword, m_btnLogin,
                                    m_btnCancel};
    for (QWidget* child : keyTakers) {
        child->installEventFilter(this);
    }
}

void Clogin::OnInitDialog()
{
    (void)m_btnLogin->AutoLoad();
    (void)m_btnCancel->AutoLoad();
    // With no saved account, or one that fails to load, every field starts empty.
    const AccountRecord account = LoadAccount(AccountFileName).value_or(AccountRecord{});
    m_editUser->setText(account.userName);
    m_editPassword->setText(account.password);
    m_editServer->setText(account.server);
    m_editServer->setFocus();
}

void Clogin::OnLogin()
{
    const AccountRecord account{m_editUser->text(), m_editPassword->text(), m_editServer->text()};
    // A file that cannot be written does not stop the sign-in: the typed account still
    // registers, it is only not remembered.
    (void)SaveAccount(account);
    // The file's account is registered before the typed one. accept comes last, so the window
    // closes only after both calls return.
    m_pMainDlg.RegisterTextFileAccount();
    m_pMainDlg.RegisterAccount(account.userName, account.password, account.server);
    accept();
}

bool Clogin::PreTranslateMessage(const QEvent& event)
{
    if (!isEnterKey(event)) {
        return false;
    }
    OnLogin();
    return true;
}

bool Clogin::eventFilter(QObject* watched, QEvent* event)
{
    // Any Enter press aimed at a watched child is consumed here, so the child never sees it. Every
    // other event goes on to the normal filter chain.
    if (PreTranslateMessage(*event)) {
        return true;
    }
    return ShapedDialog::eventFilter(watched, event);
}

void Clogin::keyPressEvent(QKeyEvent* event)
{
    // Enter that reaches the window itself also logs in, instead of ShapedDialog's plain accept,
    // which would skip saving and registering.
    if (!PreTranslateMessage(*event)) {
        ShapedDialog::keyPressEvent(event);
    }
}
