#include "windows/CFrame.h"

#include "skin/DialogFont.h"
#include "skin/DialogUnits.h"
#include "windows/CExplorer.h"
#include "windows/FeedbackPageUrl.h"

#include <QShowEvent>

CFrame::CFrame(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Dialog"));
    setFont(DialogFont());
    setFixedSize(DuSize(228, 313));
    m_explorer = new CExplorer(this);
    m_explorer->setObjectName(QStringLiteral("explorer1067"));
    m_explorer->setGeometry(DuRect(7, 7, 214, 299));
    m_explorer->setFocusPolicy(Qt::TabFocus);
}

// Only the window's own opening loads the page: being restored along with a minimised owner
// must not throw away what the user has typed into the page.
void CFrame::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        m_explorer->Navigate(FeedbackPageUrl());
    }
}
