/*
 * Routes minimize commands into a notification-area icon and turns the icon's clicks back into
 * tray callbacks. OnSysCommand adds the icon through shellNotify and hides the dialog, and
 * TrayIconDoubleClicked deletes the icon and shows the dialog again. shellNotify hands the whole
 * m_nidIcon record to m_shellNotify, which by default drives the QSystemTrayIcon and can be
 * replaced for tests. The icon's activations become mouse messages and go through OnTrayNotify to
 * the virtual TrayIcon handlers.
 */
#include "skin/CTrayDialog.h"

#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QSystemTrayIcon>

CTrayDialog::CTrayDialog(QWidget* parent)
    : QDialog(parent), m_trayIcon(new QSystemTrayIcon(this)),
      m_shellNotify([this](NotifyMessage message, const NotifyIconData& record) {
          return notifyThroughTrayIcon(message, record);
      })
{
    // The icon's clicks arrive as the callback message the record names.
    connect(m_trayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                switch (reason) {
                case QSystemTrayIcon::Trigger:
                    // The record's id is passed on, and OnTrayNotify acts only when that id is 1.
                    OnTrayNotify(m_nidIcon.uID, WM_LBUTTONDOWN);
                    break;
                case QSystemTrayIcon::DoubleClick:
                    OnTrayNotify(m_nidIcon.uID, WM_LBUTTONDBLCLK);
                    break;
                case QSystemTrayIcon::Context:
                    OnTrayNotify(m_nidIcon.uID, WM_CONTEXTMENU);
                    break;
                default:
                    break;
                }
            });
}

CTrayDialog::~CTrayDialog()
{
    // The icon is removed only when the record has a window and an id and the icon was added.
    if (m_nidIcon.hWnd != 0 && m_nidIcon.uID > 0 && m_bIconInTray)
        shellNotify(NotifyMessage::Delete);
}

void CTrayDialog::TraySetIcon(const QIcon& icon)
{
    m_nidIcon.hIcon = icon;
    // The flag makes notifyThroughTrayIcon use this icon; without it an empty icon is shown. The
    // change takes effect at the next Add or Modify.
    m_nidIcon.uFlags |= NIF_ICON;
}

void CTrayDialog::TraySetToolTip(const QString& tip)
{
    m_nidIcon.szTip = tip;
    m_nidIcon.uFlags |= NIF_TIP;
}

void CTrayDialog::TraySetMenu(std::unique_ptr<QMenu> menu, quint32 defaultPos)
{
    m_menuTray = std::move(menu);
    m_nMenuDefaultPos = defaultPos;
}

void CTrayDialog::OnSysCommand(quint32 nID)
{
    // The low four bits of a system command are masked off, so 0xF021 also counts as SC_MINIMIZE.
    if ((nID & 0xFFF0) != SC_MINIMIZE || !m_bHideOnMinimize) {
        DefaultSysCommand(nID);
        return;
    }
    // A second minimize while the icon is shown does nothing. A failed Add leaves the window
    // visible and the flag false.
    if (m_bIconInTray || !shellNotify(NotifyMessage::Add))
        return;
    m_bIconInTray = true;
    hide();
}

qintptr CTrayDialog::OnTrayNotify(quintptr wParam, qintptr lParam)
{
    // Any id other than 1 returns 0 untouched.
    if (wParam != 1)
        return 0;
    // The handlers get the cursor position at the time of handling, not at the click.
    const QPoint cursor = QCursor::pos();
    const int x = cursor.x();
    const int y = cursor.y();
    switch (lParam) {
    case WM_CONTEXTMENU:
    case WM_RBUTTONDOWN:
        TrayIconMenuRequested(x, y);
        break;
    case WM_MOUSEMOVE:
        TrayIconHovered(x, y);
        break;
    case WM_LBUTTONDOWN:
        TrayIconPressed(x, y);
        break;
    case WM_LBUTTONDBLCLK:
        TrayIconDoubleClicked(x, y);
        break;
    case WM_RBUTTONDBLCLK:
        TrayIconRightDoubleClicked(x, y);
        break;
    default:
        break;
    }
    return 0;
}

void CTrayDialog::setShellNotifyForTesting(ShellNotify shellNotify)
{
    m_shellNotify = std::move(shellNotify);
}

void CTrayDialog::TrayIconPressed(int, int) {}

void CTrayDialog::TrayIconDoubleClicked(int, int)
{
    // Undoes OnSysCommand only when hiding is enabled, the icon is shown and its Delete succeeds.
    if (!m_bHideOnMinimize || !m_bIconInTray || !shellNotify(NotifyMessage::Delete))
        return;
    m_bIconInTray = false;
    show();
}

void CTrayDialog::TrayIconMenuRequested(int x, int y)
{
    if (!m_menuTray)
        return;
    QMenu* submenu = nullptr;
    // Only the first action that has a submenu is used; with none, no menu appears.
    for (QAction* action : m_menuTray->actions()) {
        if (action->menu()) {
            submenu = action->menu();
            break;
        }
    }
    if (!submenu)
        return;
    // Bottom-aligned at the cursor, as a menu rising from the notification area.
    submenu->popup(QPoint(x, y - submenu->sizeHint().height()));
    const QList<QAction*> items = submenu->actions();
    // A default position beyond the submenu's items leaves no default action.
    if (m_nMenuDefaultPos < static_cast<quint32>(items.size()))
        submenu->setDefaultAction(items.at(static_cast<qsizetype>(m_nMenuDefaultPos)));
}

void CTrayDialog::TrayIconRightDoubleClicked(int, int) {}

void CTrayDialog::TrayIconHovered(int, int) {}

void CTrayDialog::DefaultSysCommand(quint32 nID)
{
    switch (nID & 0xFFF0) {
    case SC_MINIMIZE:
        showMinimized();
        break;
    case SC_RESTORE:
        showNormal();
        break;
    default:
        break;
    }
}

bool CTrayDialog::event(QEvent* event)
{
    const bool handled = QDialog::event(event);
    // The record takes the new native id and the fixed id 1 only after a window exists.
    if (event->type() == QEvent::WinIdChange && internalWinId() != 0) {
        m_nidIcon.hWnd = internalWinId();
        m_nidIcon.uID = 1;
    }
    return handled;
}

bool CTrayDialog::shellNotify(NotifyMessage message)
{
    // With no function set, every notify fails.
    return m_shellNotify && m_shellNotify(message, m_nidIcon);
}

bool CTrayDialog::notifyThroughTrayIcon(NotifyMessage message, const NotifyIconData& record)
{
    // Delete always succeeds, even when no system tray is available.
    if (message == NotifyMessage::Delete) {
        m_trayIcon->hide();
        return true;
    }
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    // Add and Modify both refresh the icon and tip from the record; only Add shows the icon.
    m_trayIcon->setIcon((record.uFlags & NIF_ICON) ? record.hIcon : QIcon());
    m_trayIcon->setToolTip((record.uFlags & NIF_TIP) ? record.szTip : QString());
    if (message == NotifyMessage::Add)
        m_trayIcon->show();
    return true;
}
