#pragma once

#include "app/CQUENDRIXDlg.h"
#include "platform/SingleInstance.h"

#include <QString>

#include <memory>

class QApplication;

// The program: one copy at a time, then the main window as a modal dialog.
class CQUENDRIXApp
{
public:
    // Makes the QApplication the program runs in.
    CQUENDRIXApp(int& argc, char** argv);
    // Runs inside an application that already exists (tests); the lock name can differ so
    // tests never meet a running phone.
    explicit CQUENDRIXApp(QString lockName = QString::fromLatin1(SingleInstance::DefaultName),
                          CQUENDRIXDlg::Services services = {});
    ~CQUENDRIXApp();
    CQUENDRIXApp(const CQUENDRIXApp&) = delete;
    CQUENDRIXApp& operator=(const CQUENDRIXApp&) = delete;

    // Start-up to the end of the main window's run. Always false: no message loop follows.
    bool InitInstance();

    // Set while InitInstance runs the main window.
    [[nodiscard]] CQUENDRIXDlg* MainDialog() const { return m_pMainDlg; }

private:
    std::unique_ptr<QApplication> m_application;
    QString m_lockName;
    CQUENDRIXDlg::Services m_services;
    std::unique_ptr<SingleInstance> m_lock; // held until the process ends
    CQUENDRIXDlg* m_pMainDlg = nullptr;
};
