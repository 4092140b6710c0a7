#pragma once

#include "skin/CTrayDialog.h"
#include "skin/IVolume.h"
#include "skin/ShapeWindowFromBitmap.h"
#include "telephony/IaxLibrary.h"
#include "telephony/Phone.h"
#include "telephony/PhoneControl.h"
#include "telephony/PhoneView.h"

#include <QIcon>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>

class CBitmapButton;
class CBitmapSlider;
class CKorvelEdit;
class CKorvelLabel;
class QLabel;
class QMenu;
class SoundPlayer;

// The telephone: a borderless window cut to its background picture. It owns the phone state
// (through its Phone) and shows it; the buttons call the phone.
class CQUENDRIXDlg : public CTrayDialog, public PhoneControl, private PhoneView
{
public:
    // What start-up and the sounds use. Empty members take the real ones; tests put
    // observers here.
    struct Services
    {
        IaxLibrary* library = nullptr;
        // Runs the login window modally; true when the user confirmed it.
        std::function<bool(CQUENDRIXDlg&)> runLogin;
        std::function<void(const QString& fileName, bool loop)> playSound;
        std::function<void()> stopSound;
        std::function<bool()> hasSoundCard;
    };

    static constexpr int kCloseCommand = 1049;
    static constexpr int kAboutCommand = 16;

    CQUENDRIXDlg();
    explicit CQUENDRIXDlg(Services services);
    ~CQUENDRIXDlg() override;
    CQUENDRIXDlg(const CQUENDRIXDlg&) = delete;
    CQUENDRIXDlg& operator=(const CQUENDRIXDlg&) = delete;

    // The initialisation, then the modal run unless the login was cancelled.
    int DoModal();
    // Binds the controls, starts the library and runs the login. Always true; when the login
    // is cancelled the window has already ended with the OK result.
    bool OnInitDialog();
    [[nodiscard]] bool EndedDuringInit() const { return m_bEndedDuringInit; }

    // PhoneControl: what the other windows ask of the phone.
    int PlaceCall(const QString& number) override;
    bool RegisterTextFileAccount() override;
    bool RegisterAccount(const QString& userName, const QString& password,
                         const QString& server) override;

    // The phone state and the telephony behind the buttons.
    [[nodiscard]] Phone& phone() { return m_phone; }
    // A control by its number in the window template, null when there is none.
    [[nodiscard]] QWidget* GetDlgItem(int controlId) const;

    void OnKeypad(int controlId);
    void AppendToNumber(const QString& text);
    void OnBack();
    void OnClear();
    void OnHangUp() { m_phone.OnHangUp(); }
    void OnHold() { m_phone.OnHold(); }
    void OnCall() { m_phone.OnCall(); }
    void OnRedial() { m_phone.OnRedial(); }
    void OnRelogin();
    // The menu's commands: the About entry opens the About box; others get the default.
    void OnSysCommand(quint32 nID) override;
    void OnFeedback();
    void OnRecentCalls();
    // The close button and the window-close request; Escape ends the window without it.
    void ShutDown();

    // The main window's keyboard filter: true when the key is consumed.
    bool PreTranslateMessage(QObject* receiver, QKeyEvent* key);

    // The window's menu in place of a system menu: right-click on the body or Alt+Space.
    [[nodiscard]] QMenu* SystemMenu() const { return m_systemMenu; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void DoDataExchange();
    void setTemplateTabOrder();
    void buildSystemMenu();
    void setUpSlider(CBitmapSlider& slider, const QString& thumbBitmap);
    void autoLoad(std::initializer_list<int> controlIds);
    void setFonts();
    void setStartLevels();
    void onCommand(int controlId);
    void makeButton(int controlId, const QString& caption, const QString& role, const QRect& rect);
    CKorvelLabel* makeLabel(int controlId, const QString& text, int x, int y, int width,
                            int height);

    // PhoneView
    void SetRegistrationStatus(const QString& text) override;
    void SetCallStatus(const QString& text) override;
    void SetCallTimerText(const QString& text) override;
    void ShowOnHold(bool onHold) override;
    [[nodiscard]] QString NumberText() const override;
    void SetNumberText(const QString& text) override;
    void FocusNumberBox() override;
    void ShowMessage(const QString& text) override;
    [[nodiscard]] bool AskYesNo(const QString& text) override;
    void PlaySound(const QString& fileName, bool loop) override;
    void StopSound() override;

    Services m_services;
    std::unique_ptr<SoundPlayer> m_sound; // the real tones unless a test observes them
    std::unique_ptr<IaxLibrary> m_ownLibrary;
    Phone m_phone;

    QIcon m_hIcon;
    QLabel* m_picBackground = nullptr;
    CKorvelEdit* m_editNumber = nullptr;
    CKorvelLabel* m_lblRegStatus = nullptr;
    CKorvelLabel* m_lblCallStatus = nullptr;
    CKorvelLabel* m_lblCallTimer = nullptr;
    CKorvelLabel* m_lblOnHold = nullptr;
    CBitmapSlider* m_sliderMic = nullptr;
    CBitmapSlider* m_sliderSpeaker = nullptr;
    std::map<int, QPointer<QWidget>> m_controls;
    QMenu* m_systemMenu = nullptr;
    std::unique_ptr<IVolume> m_pVolume; // made at start-up; the window calls nothing on it
    WindowShape m_shape;
    bool m_bInitialised = false;
    bool m_bEndedDuringInit = false;
    // The key press being delivered: it climbs to parents it was not taken by, and the filter
    // must act on it once only.
    const QEvent* m_pLastKey = nullptr;
    QPointer<QObject> m_lastKeyReceiver;
};

class CCalllist;
class CPhonebook;

// The one main window of the process, set by its constructor.
extern CQUENDRIXDlg* g_pMainDlg;
// The phonebook window, made during the main window's initialisation.
extern CPhonebook* g_pPhonebook;
// The recent-calls window opened last.
extern CCalllist* g_pCallList;
