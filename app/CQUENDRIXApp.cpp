/*
 * Lets one copy of the program run per lock name. If the lock cannot be taken, a message is shown
 * and start-up stops; otherwise the main dialog runs modally, and MainDialog points at it only
 * during that run.
 */
#include "app/CQUENDRIXApp.h"

#include "platform/MessageBox.h"

#include <QApplication>

// The QApplication is made first, before any widget; the other constructor leaves it null and uses
// the application that already exists.
CQUENDRIXApp::CQUENDRIXApp(int& argc, char** argv)
    : m_application(std::make_unique<QApplication>(argc, argv)),
      m_lockName(QString::fromLatin1(SingleInstance::DefaultName))
{
}

CQUENDRIXApp::CQUENDRIXApp(QString lockName, CQUENDRIXDlg::Services services)
    : m_lockName(std::move(lockName)), m_services(std::move(services))
{
}

CQUENDRIXApp::~CQUENDRIXApp() = default;

bool CQUENDRIXApp::InitInstance()
{
    m_lock = std::make_unique<SingleInstance>(m_lockName);
    if (!m_lock->acquire()) {
        ShowMessage(nullptr, QStringLiteral("Another Instance is running"));
        return false;
    }
    // The framework's settings key; nothing is stored under it.
    QCoreApplication::setOrganizationName(QStringLiteral("Local AppWizard-Generated Applications"));
    CQUENDRIXDlg dlg(m_services);
    m_pMainDlg = &dlg;
    (void)dlg.DoModal();
    // dlg lives in this stack frame, so the pointer is cleared before dlg goes out of scope.
    m_pMainDlg = nullptr;
    return false;
}
