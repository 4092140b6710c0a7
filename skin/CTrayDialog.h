#pragma once

#include <QDialog>
#include <QIcon>
#include <QString>

#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;

// A dialog that can hide into the notification area when minimized and keeps the record of
// that icon. Nothing is shown in the notification area unless a minimize command is routed to
// OnSysCommand; a plain showMinimized() minimizes to the taskbar as usual.
class CTrayDialog : public QDialog
{
    Q_OBJECT

public:
    // The icon's callback message and the mouse messages it carries in lParam.
    static constexpr quint32 WM_TRAY_NOTIFY = 1025;
    static constexpr qintptr WM_MOUSEMOVE = 0x0200;
    static constexpr qintptr WM_LBUTTONDOWN = 0x0201;
    static constexpr qintptr WM_LBUTTONUP = 0x0202;
    static constexpr qintptr WM_LBUTTONDBLCLK = 0x0203;
    static constexpr qintptr WM_RBUTTONDOWN = 0x0204;
    static constexpr qintptr WM_RBUTTONUP = 0x0205;
    static constexpr qintptr WM_RBUTTONDBLCLK = 0x0206;
    static constexpr qintptr WM_CONTEXTMENU = 0x007B;
    static constexpr quint32 SC_MINIMIZE = 0xF020;
    static constexpr quint32 SC_RESTORE = 0xF120;

    static constexpr quint32 NIF_MESSAGE = 1;
    static constexpr quint32 NIF_ICON = 2;
    static constexpr quint32 NIF_TIP = 4;

    enum class NotifyMessage
    {
        Add,
        Modify,
        Delete,
    };

    // What is handed to the shell whole on every call.
    struct NotifyIconData
    {
        quint32 cbSize = 952;
        WId hWnd = 0; // none until the dialog's window exists
        quint32 uID = 1;
        quint32 uFlags = NIF_MESSAGE;
        quint32 uCallbackMessage = WM_TRAY_NOTIFY;
        QIcon hIcon;
        QString szTip;
    };

    // Stands in for the shell's notification-area call; true when it succeeded.
    using ShellNotify = std::function<bool(NotifyMessage, const NotifyIconData&)>;

    explicit CTrayDialog(QWidget* parent = nullptr);
    ~CTrayDialog() override;

    // The owner's settings for the icon: each also marks its field as present in the record.
    void TraySetIcon(const QIcon& icon);
    void TraySetToolTip(const QString& tip);
    // The menu's first submenu is what the icon shows; the dialog takes ownership.
    void TraySetMenu(std::unique_ptr<QMenu> menu, quint32 defaultPos = 0);

    // Minimize commands hide the window into the notification area; others get the default.
    // A subclass that handles system commands itself and wants a plain taskbar minimize passes
    // the rest to DefaultSysCommand instead.
    virtual void OnSysCommand(quint32 nID);
    // The icon's callback: wParam is the icon's id, lParam the mouse message. Returns 0.
    qintptr OnTrayNotify(quintptr wParam, qintptr lParam);

    // Replaces the real notification area, for tests.
    void setShellNotifyForTesting(ShellNotify shellNotify);

    [[nodiscard]] const NotifyIconData& notifyIconData() const { return m_nidIcon; }
    [[nodiscard]] bool isIconInTray() const { return m_bIconInTray; }
    [[nodiscard]] QMenu* trayMenu() const { return m_menuTray.get(); }

protected:
    virtual void TrayIconPressed(int x, int y);
    virtual void TrayIconDoubleClicked(int x, int y);
    virtual void TrayIconMenuRequested(int x, int y);
    virtual void TrayIconRightDoubleClicked(int x, int y);
    virtual void TrayIconHovered(int x, int y);

    // The platform's own handling of a system command.
    void DefaultSysCommand(quint32 nID);

    bool event(QEvent* event) override;

    bool m_bHideOnMinimize = true;
    bool m_bIconInTray = false;
    NotifyIconData m_nidIcon;
    std::unique_ptr<QMenu> m_menuTray;
    quint32 m_nMenuDefaultPos = 0;

private:
    bool shellNotify(NotifyMessage message);
    bool notifyThroughTrayIcon(NotifyMessage message, const NotifyIconData& record);

    QSystemTrayIcon* m_trayIcon; // created with the dialog, shown only while added
    ShellNotify m_shellNotify;
};
