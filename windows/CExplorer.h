#pragma once

#include <QUrl>
#include <QWidget>

class QWebEngineView;

// The feedback window's browser. The web view behind it costs a great deal of memory, so it is
// made at the first navigation, not with the window.
class CExplorer : public QWidget
{
    Q_OBJECT

public:
    explicit CExplorer(QWidget* parent);

    // Call before the application object is made: the browser shares its graphics contexts
    // with the widgets, which has to be settled first.
    static void PrepareBeforeApplication();

    // Starts loading the page and returns at once; the view shows its own error page when the
    // page cannot be loaded.
    void Navigate(const QUrl& url);

    [[nodiscard]] QWebEngineView* view() const { return m_view; }

signals:
    void loadFinished(bool ok);

private:
    QWebEngineView* m_view = nullptr;
};
