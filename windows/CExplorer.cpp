/*
 * A zero-margin widget that receives a web view on the first Navigate; later navigations reuse
 * that view.
 */
#include "windows/CExplorer.h"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <QWebEngineView>

CExplorer::CExplorer(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void CExplorer::PrepareBeforeApplication()
{
    // Qt WebEngine requires this attribute before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void CExplorer::Navigate(const QUrl& url)
{
    if (!m_view) {
        m_view = new QWebEngineView(this);
        m_view->setObjectName(QStringLiteral("webView"));
        layout()->addWidget(m_view);
        // Gives the page keyboard focus whenever this widget gets it.
        setFocusProxy(m_view);
        // The view's loadFinished is re-emitted as this widget's own signal.
        connect(m_view, &QWebEngineView::loadFinished, this, &CExplorer::loadFinished);
    }
    m_view->load(url);
}
