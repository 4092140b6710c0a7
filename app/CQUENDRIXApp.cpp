#include "app/CQUENDRIXApp.h"

#include "platform/MessageBox.h"

#include <QApplication>
#include <QLocalServer>

CQUENDRIXApp::CQUENDRIXApp(int& argc, char** argv)
    : m_application(std::make_unique<QApplication>(argc, argv)),
      m_lockName(QString::fromLatin1(kSingleInstanceName))
{
}

CQUENDRIXApp::CQUENDRIXApp(QString lockName, CQUENDRIXDlg::Services services)
    : m_lockName(std::move(lockName)), m_services(std::move(services))
{
}

CQUENDRIXApp::~CQUENDRIXApp() = default;

bool CQUENDRIXApp::takeSingleInstanceLock()
{
    // An abstract socket name: system-wide, and the kernel frees it when the process dies.
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    if (!server->listen(m_lockName))
        return false;
    m_lock = std::move(server);
    return true;
}

bool CQUENDRIXApp::InitInstance()
{
    if (!takeSingleInstanceLock()) {
        ShowMessage(nullptr, QStringLiteral("Another Instance is running"));
        return false;
    }
    // The framework's settings key of the original; nothing is stored under it.
    QCoreApplication::setOrganizationName(
        QStringLiteral("Local AppWizard-Generated Applications"));
    CQUENDRIXDlg dlg(m_services);
    m_pMainDlg = &dlg;
    (void)dlg.DoModal();
    m_pMainDlg = nullptr;
    return false;
}
