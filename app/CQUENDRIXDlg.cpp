/*
 * Builds and runs the phone's main window. The constructor fills in any Services the caller left
 * empty and picks the IaxLibrary. OnInitDialog, run once by DoModal, creates every control into
 * m_controls keyed by template id, styles the controls, starts the library and runs the login.
 * After that the modal loop turns button clicks into onCommand calls, and key presses, caught by
 * an application-wide event filter, into calls or digits. Phone is driven through the public
 * handlers and reports back through the PhoneView overrides, which only touch labels, the number
 * box, message boxes and sounds.
 */
#include "app/CQUENDRIXDlg.h"

#include "platform/HasSoundCard.h"
#include "platform/MessageBox.h"
#include "platform/SoundPlayer.h"
#include "skin/CBitmapButton.h"
#include "skin/CBitmapSlider.h"
#include "skin/CKorvelEdit.h"
#include "skin/CKorvelLabel.h"
#include "skin/CVolumeOutWave.h"
#include "skin/DialogUnits.h"
#include "skin/DragWindowByBody.h"
#include "skin/LoadBitmapResource.h"
#include "skin/SliderEvent.h"
#include "skin/VerdanaFont.h"
#include "telephony/LevelMapping.h"
#include "windows/CAboutDlg.h"
#include "windows/CCalllist.h"
#include "windows/CFrame.h"
#include "windows/CPhonebook.h"
#include "windows/Clogin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPixmap>

#include <array>
#include <optional>

CQUENDRIXDlg* g_pMainDlg = nullptr;
CPhonebook* g_pPhonebook = nullptr;
CCalllist* g_pCallList = nullptr;

namespace {

// Template ids of the controls that are not buttons; the button ids are in kButtons and onCommand.
constexpr int kBackgroundId = 1000;
constexpr int kNumberBoxId = 1025;
constexpr int kRegStatusId = 1028;
constexpr int kCallStatusId = 1029;
constexpr int kCallTimerId = 1030;
constexpr int kOnHoldId = 1079;
constexpr int kSliderRangeMax = 10;
// Pixels of this colour in bitmap 225 are cut out of the window's shape in resizeEvent.
constexpr QRgb kShapeKey = qRgb(255, 48, 255);
const QString kShapeBitmap = QStringLiteral("225");
const QString kTitle = QStringLiteral("KORVEL IAXQUENDRIX");
// If this text were empty, buildSystemMenu would leave out both the About entry and its separator.
const QString kAboutText = QStringLiteral("&About QUENDRIX..."); // string 101

// One template button: the caption goes to CBitmapButton, the role becomes its accessible name and
// tooltip, and the geometry goes through DuRect.
struct ButtonSpec
{
    int id;
    const char* caption;
    const char* role;        // for screen readers and tooltips
    int x, y, width, height; // dialog units
};

// In the template's order, which is also the tab order.
constexpr std::array kButtons{
    ButtonSpec{1001, "cmdcall", "Call", 18, 122, 15, 13},
    ButtonSpec{1002, "cmdcancel", "Hang up", 161, 123, 21, 12},
    ButtonSpec{1003, "cmdone", "Key 1", 54, 202, 25, 14},
    ButtonSpec{1004, "cmdtwo", "Key 2", 84, 202, 25, 14},
    ButtonSpec{1005, "cmdthree", "Key 3", 116, 202, 25, 14},
    ButtonSpec{1006, "cmdfour", "Key 4", 54, 224, 25, 14},
    ButtonSpec{1007, "cmdfive", "Key 5", 84, 224, 25, 14},
    ButtonSpec{1008, "cmdsix", "Key 6", 116, 224, 25, 14},
    ButtonSpec{1009, "cmdseven", "Key 7", 54, 245, 25, 14},
    ButtonSpec{1010, "cmdeight", "Key 8", 84, 245, 25, 14},
    ButtonSpec{1011, "cmdnine", "Key 9", 116, 245, 25, 14},
    ButtonSpec{1012, "cmdstar", "Key *", 54, 266, 25, 14},
    ButtonSpec{1013, "cmdzero", "Key 0", 84, 266, 25, 14},
    ButtonSpec{1014, "cmdPound", "Key #", 116, 266, 25, 14},
    ButtonSpec{1020, "cmdredial", "Redial", 115, 163, 22, 14},
    ButtonSpec{1022, "cmdphone", "Phonebook", 27, 163, 21, 13},
    ButtonSpec{1024, "cmdlogin", "Sign in", 71, 121, 35, 14},
    ButtonSpec{1026, "cmdback", "Delete last digit", 146, 103, 13, 11},
    ButtonSpec{1027, "cmdclear", "Clear number", 161, 103, 16, 11},
    ButtonSpec{1042, "cmdminimize", "Minimize", 127, 22, 21, 14},
    ButtonSpec{1045, "cmdrecentcall", "Recent calls", 84, 163, 25, 14},
    ButtonSpec{1049, "cmdclose", "Close", 154, 22, 15, 14},
    ButtonSpec{1056, "cmdhold", "Hold or resume", 53, 163, 26, 14},
    ButtonSpec{1065, "cmdfeedback", "Feedback", 141, 163, 21, 14},
};

// Keypad buttons 1003 to 1014 and their digits.
std::optional<char> keypadDigit(int id)
{
    static constexpr std::array<char, 12> digits{'1', '2', '3', '4', '5', '6',
                                                 '7', '8', '9', '*', '0', '#'};
    // The index is the id minus 1003, so 1012 gives '*', 1013 gives '0' and 1014 gives '#'.
    if (id < 1003 || id > 1014)
        return std::nullopt;
    return digits[static_cast<std::size_t>(id - 1003)];
}

// The digit a key stands for: main keyboard and numeric keypad digits, '*' and '#'.
std::optional<char> keyDigit(const QKeyEvent& key)
{
    // Qt::Key_0 to Qt::Key_9 are consecutive, so the offset from Key_0 is the digit; numeric
    // keypad digits report the same key codes.
    if (key.key() >= Qt::Key_0 && key.key() <= Qt::Key_9)
        return static_cast<char>('0' + (key.key() - Qt::Key_0));
    // The text check catches a '*' or '#' that arrives under another key code.
    if (key.key() == Qt::Key_Asterisk || key.text() == u"*")
        return '*';
    if (key.key() == Qt::Key_NumberSign || key.text() == u"#")
        return '#';
    return std::nullopt;
}

// Verdana at a cell height and an average character width in pixels, as the window's
// drawing expects. Verdana has no lighter face than regular, so the requested weight of 1
// shows as regular.
QFont makeVerdana(int height, int averageWidth)
{
    QFont font = VerdanaFont(height);
    // The stretch is the wanted average width as a percentage of the font's natural one. For
    // example, a wanted 7 against a natural 8 gives 700 / 8 = 87. qBound keeps it within Qt's 1 to
    // 4000, and a natural width of 0 leaves the stretch unset.
    const int natural = QFontMetrics(font).averageCharWidth();
    if (natural > 0)
        font.setStretch(qBound(1, averageWidth * 100 / natural, 4000));
    return font;
}

bool runLoginWindow(CQUENDRIXDlg& mainDlg)
{
    Clogin login(mainDlg, &mainDlg);
    return login.exec() == QDialog::Accepted;
}

} // namespace

CQUENDRIXDlg::CQUENDRIXDlg() : CQUENDRIXDlg(Services{}) {}

// The members are set up in declaration order: m_services, then m_ownLibrary, then m_phone. So
// m_phone binds to the caller's library when one is given, and otherwise to the one made here.
CQUENDRIXDlg::CQUENDRIXDlg(Services services)
    : CTrayDialog(nullptr), m_services(std::move(services)),
      m_ownLibrary(m_services.library ? nullptr : std::make_unique<IaxLibrary>()),
      m_phone(m_services.library ? *m_services.library : *m_ownLibrary, *this),
      m_hIcon(QStringLiteral(":/icons/128.png"))
{
    if (!m_services.runLogin)
        m_services.runLogin = runLoginWindow;
    if (!m_services.hasSoundCard)
        m_services.hasSoundCard = HasSoundCard;
    // If either sound callback is missing, both are replaced, so the pair always comes from the
    // same source.
    if (!m_services.playSound || !m_services.stopSound) {
        m_sound = std::make_unique<SoundPlayer>();
        // The lambdas capture this; m_sound belongs to the dialog, so it lives as long as they can
        // be called.
        m_services.playSound = [this](const QString& file, bool loop) {
            m_sound->play(file, loop);
        };
        m_services.stopSound = [this] { m_sound->stop(); };
    }
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint);
    g_pMainDlg = this;
    resize(dlgunits::ToPixelsX(511), dlgunits::ToPixelsY(308));
    // The filter sees key events of every window in the application; eventFilter itself keeps only
    // those meant for this one, and the destructor removes it.
    qApp->installEventFilter(this);
}

CQUENDRIXDlg::~CQUENDRIXDlg()
{
    qApp->removeEventFilter(this);
    // The global is cleared only if it still points here, so a newer main dialog keeps its entry.
    if (g_pMainDlg == this)
        g_pMainDlg = nullptr;
}

int CQUENDRIXDlg::DoModal()
{
    // The initialisation runs once. If the login was cancelled, accept() has already set the
    // result and exec is skipped.
    if (!m_bInitialised)
        OnInitDialog();
    if (m_bEndedDuringInit)
        return result();
    return exec();
}

bool CQUENDRIXDlg::OnInitDialog()
{
    // This is set first, so a later DoModal does not rebuild the controls.
    m_bInitialised = true;
    // Every later step uses the controls made here: the sliders, the number box and the labels.
    DoDataExchange();
    buildSystemMenu();
    // A missing sound card only brings a warning; start-up goes on.
    if (!m_services.hasSoundCard())
        ::ShowMessage(this, QStringLiteral("Sound Card Not Detected "));
    setWindowTitle(kTitle);
    if (!m_hIcon.isNull())
        TraySetIcon(m_hIcon);
    TraySetToolTip(notifyIconData().szTip);
    // The phone's state flags start cleared before the library starts.
    m_phone.m_bRegistered = 0;
    setUpSlider(*m_sliderMic, QStringLiteral("222"));
    setUpSlider(*m_sliderSpeaker, QStringLiteral("224"));
    m_pVolume = std::make_unique<CVolumeOutWave>();
    m_phone.m_bOnHold = false;
    m_phone.m_bCallActive = 0;
    g_pPhonebook = new CPhonebook(*this, this); // kept, hidden or shown, for the whole run
    g_pPhonebook->hide();
    m_phone.m_bInCall = 0;
    // The phone, redial, hold and feedback buttons, and key 0, load their bitmaps before the fonts
    // are set; the other buttons load theirs afterwards.
    autoLoad({1013, 1022, 1020, 1056, 1065});
    m_editNumber->SetEditBackColour(QColor(246, 242, 242));
    m_editNumber->SetEditTextColour(Qt::black);
    setFonts();
    autoLoad({1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1026, 1027, 1024, 1001, 1014,
              1012, 1045, 1002, 1042, 1049});
    if (!m_hIcon.isNull())
        setWindowIcon(m_hIcon);
    // The library starts before setStartLevels reads its levels, and before the login registers an
    // account with it.
    m_phone.StartLibrary();
    setStartLevels();
    // A cancelled login ends the window here, and DoModal then skips the modal run.
    if (!m_services.runLogin(*this)) {
        m_bEndedDuringInit = true;
        accept(); // the program ends without the window taking any input
    }
    return true;
}

void CQUENDRIXDlg::DoDataExchange()
{
    m_picBackground = new QLabel(this);
    m_picBackground->setGeometry(DuRect(0, 0, 201, 308));
    // The background uses the same bitmap, 225, that shapes the window.
    const QPixmap background = QPixmap::fromImage(LoadBitmapResource(kShapeBitmap));
    if (!background.isNull()) {
        m_picBackground->setPixmap(background);
        m_picBackground->resize(background.size()); // a picture control takes its bitmap's size
    }
    // Presses on the picture fall through to the dialog, where mousePressEvent starts a window
    // drag.
    m_picBackground->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_controls[kBackgroundId] = m_picBackground;

    m_editNumber = new CKorvelEdit(this);
    m_editNumber->setAlignment(Qt::AlignCenter);
    m_editNumber->setFrame(false);
    m_editNumber->setGeometry(DuRect(63, 102, 80, 12));
    m_editNumber->setAccessibleName(QStringLiteral("Number"));
    m_controls[kNumberBoxId] = m_editNumber;

    // The text is shown until the phone reports a registration status through
    // SetRegistrationStatus.
    m_lblRegStatus = makeLabel(kRegStatusId, QStringLiteral("REGISTRING........"), 23, 51, 113, 11);
    m_lblCallTimer = makeLabel(kCallTimerId, QString(), 123, 70, 39, 8);
    m_lblCallStatus = makeLabel(kCallStatusId, QString(), 24, 67, 81, 14);
    // Buttons are made in this order, which sets their stacking among siblings; the tab order is
    // set separately from kButtons in setTemplateTabOrder.
    for (int id : {1013, 1014, 1012, 1011, 1010, 1009, 1008, 1007, 1006, 1005, 1004, 1003,
                   1024, 1001, 1002, 1022, 1045, 1026, 1027, 1042, 1049, 1020, 1056, 1065}) {
        for (const ButtonSpec& spec : kButtons) {
            // Each id is looked up in kButtons; an id with no entry would make no button.
            if (spec.id == id)
                makeButton(id, QString::fromLatin1(spec.caption), QString::fromLatin1(spec.role),
                           DuRect(spec.x, spec.y, spec.width, spec.height));
        }
    }
    // The ids come from Phone, so OnSliderMoving receives the same ids the sliders report.
    m_sliderMic = new CBitmapSlider(Phone::kMicSliderId, this);
    m_sliderMic->setGeometry(DuRect(164, 211, 19, 10));
    m_sliderMic->setAccessibleName(QStringLiteral("Microphone level"));
    m_controls[Phone::kMicSliderId] = m_sliderMic;
    m_sliderSpeaker = new CBitmapSlider(Phone::kSpeakerSliderId, this);
    m_sliderSpeaker->setGeometry(DuRect(33, 212, 19, 10));
    m_sliderSpeaker->setAccessibleName(QStringLiteral("Speaker level"));
    m_controls[Phone::kSpeakerSliderId] = m_sliderSpeaker;
    // This label sits almost where the registration status does; ShowOnHold shows one of the two
    // and hides the other.
    m_lblOnHold = makeLabel(kOnHoldId, QStringLiteral("On Hold"), 23, 52, 39, 8);
    m_lblOnHold->hide();
    setTemplateTabOrder();
}

CKorvelLabel* CQUENDRIXDlg::makeLabel(int controlId, const QString& text, int x, int y, int width,
                                      int height)
{
    auto* label = new CKorvelLabel(text, this);
    label->setGeometry(DuRect(x, y, width, height));
    m_controls[controlId] = label;
    return label;
}

void CQUENDRIXDlg::makeButton(int controlId, const QString& caption, const QString& role,
                              const QRect& rect)
{
    auto* button = new CBitmapButton(caption, this);
    button->setGeometry(rect);
    // Strong focus puts each button in the tab chain. With auto-default off, no focused button
    // becomes the default one, so Return goes to OnCall in PreTranslateMessage instead.
    button->setFocusPolicy(Qt::StrongFocus);
    button->setAutoDefault(false);
    button->setAccessibleName(role);
    button->setToolTip(role);
    // The id is captured by value, so every button reaches onCommand with its own template id.
    connect(button, &QAbstractButton::clicked, this, [this, controlId] { onCommand(controlId); });
    m_controls[controlId] = button;
}

void CQUENDRIXDlg::setTemplateTabOrder()
{
    // The chain runs from the number box to the microphone slider, then the speaker slider, then
    // every button in kButtons order.
    QWidget* previous = m_editNumber;
    for (int id : {Phone::kMicSliderId, Phone::kSpeakerSliderId}) {
        QWidget::setTabOrder(previous, m_controls[id]);
        previous = m_controls[id];
    }
    for (const ButtonSpec& spec : kButtons) {
        QWidget::setTabOrder(previous, m_controls[spec.id]);
        previous = m_controls[spec.id];
    }
}

void CQUENDRIXDlg::buildSystemMenu()
{
    m_systemMenu = new QMenu(this);
    m_systemMenu->addAction(QStringLiteral("Mi&nimize"), this, [this] { showMinimized(); });
    m_systemMenu->addAction(QStringLiteral("&Close"), this, [this] { close(); });
    if (!kAboutText.isEmpty()) {
        m_systemMenu->addSeparator();
        // Every About command goes through OnSysCommand, the same handler the default system
        // commands use.
        m_systemMenu->addAction(kAboutText, this, [this] { OnSysCommand(kAboutCommand); });
    }
}

void CQUENDRIXDlg::setUpSlider(CBitmapSlider& slider, const QString& thumbBitmap)
{
    slider.setFocusPolicy(Qt::ClickFocus); // no tab stop in the template
    slider.SetShowFocusRect(false);
    slider.LoadThumbBitmap(thumbBitmap);
    slider.LoadChannelBitmap(QStringLiteral("221"));
    slider.SetVerticalAxis(true);
    // Both sliders use 0 to kSliderRangeMax, the same range given to LevelToSliderPosition and
    // OnSliderMoving.
    slider.SetRange(0, kSliderRangeMax);
    slider.update();
}

void CQUENDRIXDlg::autoLoad(std::initializer_list<int> controlIds)
{
    for (int id : controlIds) {
        // dynamic_cast skips controls that are not buttons. operator[] adds a null entry for an
        // unknown id, which GetDlgItem still reports as null.
        if (auto* button = dynamic_cast<CBitmapButton*>(m_controls[id].data()))
            (void)button->AutoLoad(); // without its bitmap a button keeps its template size
    }
}

void CQUENDRIXDlg::setFonts()
{
    // The number box uses a 13-pixel cell and a 7-pixel average width; all four labels share a
    // 16-pixel cell and a 5-pixel average width.
    m_editNumber->setFont(makeVerdana(13, 7));
    const QFont labelFont = makeVerdana(16, 5);
    for (CKorvelLabel* label : {m_lblRegStatus, m_lblCallStatus, m_lblCallTimer, m_lblOnHold})
        label->setFont(labelFont);
}

void CQUENDRIXDlg::setStartLevels()
{
    IaxLibrary& library = m_phone.Library();
    // The library's current levels are mapped onto slider positions 0 to 10, so the sliders start
    // where the audio is.
    m_sliderMic->SetValue(LevelToSliderPosition(library.inputLevel(), 0, kSliderRangeMax));
    m_sliderMic->update();
    m_sliderSpeaker->SetValue(LevelToSliderPosition(library.outputLevel(), 0, kSliderRangeMax));
    m_sliderSpeaker->update();
}

QWidget* CQUENDRIXDlg::GetDlgItem(int controlId) const
{
    // find, unlike operator[], adds nothing to the map when an id is looked up.
    const auto found = m_controls.find(controlId);
    return found == m_controls.end() ? nullptr : found->second.data();
}

void CQUENDRIXDlg::onCommand(int controlId)
{
    // All twelve keypad ids are handled before the switch, so the cases below cover only the other
    // buttons.
    if (keypadDigit(controlId)) {
        OnKeypad(controlId);
        return;
    }
    switch (controlId) {
    case 1001:
        OnCall();
        break;
    case 1002:
        OnHangUp();
        break;
    case 1020:
        OnRedial();
        break;
    case 1024:
        OnRelogin();
        break;
    case 1026:
        OnBack();
        break;
    case 1027:
        OnClear();
        break;
    case 1022:
        // The phonebook made in OnInitDialog is only shown here; it is never recreated.
        g_pPhonebook->show();
        break;
    case 1042:
        showMinimized();
        break;
    case 1045:
        OnRecentCalls();
        break;
    // kCloseCommand is the close button's id, 1049.
    case kCloseCommand:
        ShutDown();
        break;
    case 1056:
        OnHold();
        break;
    case 1065:
        OnFeedback();
        break;
    // Ids with no handler, such as the background or the labels, do nothing.
    default:
        break;
    }
}

void CQUENDRIXDlg::OnKeypad(int controlId)
{
    const std::optional<char> digit = keypadDigit(controlId);
    if (!digit)
        return;
    // The digit goes to the phone first and is then added to the number box.
    m_phone.OnDigit(*digit);
    AppendToNumber(QString(QChar::fromLatin1(*digit)));
}

void CQUENDRIXDlg::AppendToNumber(const QString& text)
{
    m_editNumber->setText(m_editNumber->text() + text);
}

void CQUENDRIXDlg::OnBack()
{
    // chopped must not cut more than the length, so an empty number cuts nothing.
    m_editNumber->setText(m_editNumber->text().chopped(m_editNumber->text().isEmpty() ? 0 : 1));
}

void CQUENDRIXDlg::OnClear()
{
    m_editNumber->setText(QString());
}

void CQUENDRIXDlg::OnRelogin()
{
    // Signing in again is ignored while a call is in progress.
    if (m_phone.m_bInCall != 0)
        return;
    (void)m_services.runLogin(*this); // a confirmed login has already registered
}

void CQUENDRIXDlg::OnSysCommand(quint32 nID)
{
    // The low four bits are masked off, so any id from 16 to 31 opens the About box; for example,
    // 19 & ~0xF is 16.
    if ((nID & ~0xFU) == kAboutCommand) {
        CAboutDlg about(this);
        about.exec();
        return;
    }
    // Not the tray dialog's handling: this window minimizes to the taskbar.
    DefaultSysCommand(nID);
}

void CQUENDRIXDlg::OnFeedback()
{
    CFrame frame(this);
    frame.exec();
}

void CQUENDRIXDlg::OnRecentCalls()
{
    // Every press makes a new window; it destroys itself once hidden.
    g_pCallList = new CCalllist(*this, this);
    // g_pCallList is overwritten on each press and points only at the newest window.
    g_pCallList->show();
}

void CQUENDRIXDlg::ShutDown()
{
    // The phone is shut down before reject ends the modal run with the Rejected result.
    m_phone.ShutDown();
    reject();
}

// The PhoneControl requests of the other windows go straight to m_phone.
int CQUENDRIXDlg::PlaceCall(const QString& number)
{
    return m_phone.PlaceCall(number);
}

bool CQUENDRIXDlg::RegisterTextFileAccount()
{
    return m_phone.RegisterTextFileAccount();
}

bool CQUENDRIXDlg::RegisterAccount(const QString& userName, const QString& password,
                                   const QString& server)
{
    return m_phone.RegisterAccount(userName, password, server);
}

bool CQUENDRIXDlg::PreTranslateMessage(QObject* receiver, QKeyEvent* key)
{
    // Return and Enter place the call wherever the focus is, and are consumed so that no button or
    // edit sees them.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        OnCall();
        return true;
    }
    // A typed digit moves the focus to the number box and reaches the phone.
    if (const std::optional<char> digit = keyDigit(*key)) {
        FocusNumberBox();
        m_phone.OnDigit(*digit);
        return false; // the key goes on to the control it was typed in
    }
    // A focused slider takes every key, Escape included.
    return key->key() == Qt::Key_Escape && qobject_cast<const QWidget*>(receiver) != nullptr &&
           dynamic_cast<const CBitmapSlider*>(receiver) != nullptr;
}

bool CQUENDRIXDlg::eventFilter(QObject* watched, QEvent* event)
{
    // A release ends the tracking of the press, so the next press is always handled.
    if (event->type() == QEvent::KeyRelease) {
        m_pLastKey = nullptr;
        return false;
    }
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // Keys in other top-level windows, such as the phonebook or the login, are left alone.
    if (widget->window() != this)
        return false;
    // A key the first receiver left climbs to its parents; act on the first delivery only.
    auto* lastReceiver = qobject_cast<QWidget*>(m_lastKeyReceiver);
    if (event == m_pLastKey && lastReceiver && widget != lastReceiver &&
        widget->isAncestorOf(lastReceiver))
        return false;
    // The event and its first receiver are recorded so that repeated deliveries to ancestors can
    // be recognised.
    m_pLastKey = event;
    m_lastKeyReceiver = watched;
    auto* key = static_cast<QKeyEvent*>(event);
    // Alt+Space stands in for the system menu, which the frameless window has none of, and opens
    // it at the window's top-left corner.
    if (key->key() == Qt::Key_Space && key->modifiers() == Qt::AltModifier && m_systemMenu) {
        m_systemMenu->popup(mapToGlobal(QPoint(0, 0)));
        return true;
    }
    return PreTranslateMessage(watched, key);
}

bool CQUENDRIXDlg::event(QEvent* event)
{
    // While a slider's thumb is dragged, each position goes to the phone with its slider id and
    // the range maximum.
    if (event->type() == WM_SLIDER_MOVING) {
        const auto* slider = static_cast<SliderEvent*>(event);
        m_phone.OnSliderMoving(slider->controlId(), kSliderRangeMax, slider->value());
        return true;
    }
    if (event->type() == WM_SLIDER_MOVED)
        return true; // the level follows the mouse only
    return CTrayDialog::event(event);
}

void CQUENDRIXDlg::resizeEvent(QResizeEvent* event)
{
    CTrayDialog::resizeEvent(event);
    // The shape is recomputed from bitmap 225 on every resize and kept in m_shape.
    ShapeWindowFromBitmap(*this, m_shape, kShapeBitmap, kShapeKey);
}

void CQUENDRIXDlg::mousePressEvent(QMouseEvent* event)
{
    // A press on the body drags the window; the base class still gets the event.
    DragWindowByBody(*this, *event);
    CTrayDialog::mousePressEvent(event);
}

void CQUENDRIXDlg::closeEvent(QCloseEvent* event)
{
    // A close request shuts the phone down the same way the close button does.
    ShutDown();
    CTrayDialog::closeEvent(event);
}

void CQUENDRIXDlg::contextMenuEvent(QContextMenuEvent* event)
{
    // A right-click on the body opens the same menu as Alt+Space, at the pointer.
    if (m_systemMenu)
        m_systemMenu->popup(event->globalPos());
}

void CQUENDRIXDlg::SetRegistrationStatus(const QString& text)
{
    m_lblRegStatus->setText(text);
}

void CQUENDRIXDlg::SetCallStatus(const QString& text)
{
    m_lblCallStatus->setText(text);
}

void CQUENDRIXDlg::SetCallTimerText(const QString& text)
{
    m_lblCallTimer->setText(text);
}

void CQUENDRIXDlg::ShowOnHold(bool onHold)
{
    // While on hold, the On Hold label replaces the registration status; leaving hold swaps them
    // back.
    if (onHold) {
        m_lblOnHold->show();
        m_lblOnHold->setText(QStringLiteral("On Hold"));
        m_lblRegStatus->hide();
    } else {
        m_lblOnHold->hide();
        m_lblRegStatus->show();
    }
}

QString CQUENDRIXDlg::NumberText() const
{
    return m_editNumber->text();
}

void CQUENDRIXDlg::SetNumberText(const QString& text)
{
    m_editNumber->setText(text);
}

void CQUENDRIXDlg::FocusNumberBox()
{
    m_editNumber->setFocus(Qt::OtherFocusReason);
}

void CQUENDRIXDlg::ShowMessage(const QString& text)
{
    ::ShowMessage(this, text);
}

bool CQUENDRIXDlg::AskYesNo(const QString& text)
{
    return ::AskYesNo(this, text);
}

void CQUENDRIXDlg::PlaySound(const QString& fileName, bool loop)
{
    // Both sound callbacks are always set by the constructor, so the checks matter only if a
    // callback is empty.
    if (m_services.playSound)
        m_services.playSound(fileName, loop);
}

void CQUENDRIXDlg::StopSound()
{
    if (m_services.stopSound)
        m_services.stopSound();
}
