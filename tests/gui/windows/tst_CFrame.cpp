/*
 * Tests the feedback window. FeedbackPageUrl takes QUENDRIX_FEEDBACK_URL only when it is an http
 * or https address with a host, and otherwise falls back to an http address ending in kPagePath.
 * The window keeps its caption and places the browser at its template rectangle. Each opening runs
 * modally over its parent, loads the page afresh from a local FeedbackPageServer and blocks clicks
 * on the parent until the window closes.
 */
#include "windows/CExplorer.h"
#include "windows/CFrame.h"
#include "windows/FeedbackPageUrl.h"

#include "FeedbackPageServer.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

namespace {

// Holds what one run of the feedback window observed; viewBeforeShow records whether the browser
// view existed before exec.
struct Opening
{
    bool loaded = false;
    bool modalOverParent = false;
    int parentClicksTaken = 0;
    bool viewBeforeShow = true;
};

// Runs one feedback window modally over `parent` until its page has loaded (or a deadline
// passes), trying the parent's button meanwhile.
Opening runFeedbackWindow(QWidget& parent, QPushButton& parentButton)
{
    Opening result;
    CFrame frame(&parent);
    auto* explorer = frame.findChild<CExplorer*>();
    result.viewBeforeShow = explorer->view() != nullptr;
    int clicks = 0;
    // The connection is kept so it can be removed at the end, because its lambda refers to the
    // local `clicks`, which dies when this function returns.
    const auto counter = QObject::connect(&parentButton, &QPushButton::clicked, [&] { ++clicks; });
    // Once the page has loaded, the handler checks modality, tries the parent's button and closes
    // the window, which ends exec.
    QObject::connect(explorer, &CExplorer::loadFinished, &frame, [&](bool ok) {
        result.loaded = ok;
        result.modalOverParent =
            QApplication::activeModalWidget() == &frame && frame.parentWidget() == &parent;
        // Through the window system, where modality applies.
        const QPoint at = parentButton.geometry().center();
        // The point is the button's centre in parent coordinates, and a click count of zero
        // afterwards means modality blocked the click.
        QTest::mouseClick(parent.windowHandle(), Qt::LeftButton, {}, at);
        result.parentClicksTaken = clicks;
        frame.close();
    });
    // If the page never loads, reject ends exec after 30 seconds and `loaded` stays false.
    QTimer::singleShot(30'000, &frame, &QDialog::reject); // deadline
    frame.exec();
    QObject::disconnect(counter);
    return result;
}

} // namespace

class TestCFrame : public QObject
{
    Q_OBJECT

private slots:
    void feedbackAddressComesFromTheEnvironmentWhenItIsAWebAddress_data()
    {
        QTest::addColumn<QByteArray>("environment");
        QTest::addColumn<bool>("taken");
        QTest::newRow("http") << QByteArray("http://127.0.0.1:8080/support/feedbackmail.html")
                              << true;
        QTest::newRow("https") << QByteArray("https://example.org/f.html") << true;
        QTest::newRow("unset") << QByteArray() << false;
        QTest::newRow("local file") << QByteArray("file:///etc/passwd") << false;
        QTest::newRow("script") << QByteArray("javascript:alert(1)") << false;
        QTest::newRow("no host") << QByteArray("http:///x") << false;
        QTest::newRow("garbage") << QByteArray("not an address") << false;
    }

    void feedbackAddressComesFromTheEnvironmentWhenItIsAWebAddress()
    {
        QFETCH(QByteArray, environment);
        QFETCH(bool, taken);
        // The unset row carries a null array, which selects removing the variable rather than
        // setting it.
        if (environment.isNull()) {
            qunsetenv("QUENDRIX_FEEDBACK_URL");
        } else {
            qputenv("QUENDRIX_FEEDBACK_URL", environment);
        }
        const QUrl url = FeedbackPageUrl();
        // The variable is removed at once so that no later test inherits it.
        qunsetenv("QUENDRIX_FEEDBACK_URL");
        if (taken) {
            QCOMPARE(url, QUrl(QString::fromLatin1(environment)));
        } else {
            // A rejected value falls back to an http address whose path ends in kPagePath.
            QCOMPARE(url.scheme(), "http");
            QVERIFY(url.path().endsWith(QLatin1String(kPagePath)));
        }
    }

    void captionedWindowWithTheBrowserInsideItsMargin()
    {
        CFrame frame;
        QCOMPARE(frame.windowTitle(), "Dialog");
        QCOMPARE(frame.size(), QSize(342, 509));
        QCOMPARE(frame.findChild<CExplorer*>()->geometry(), QRect(11, 11, 321, 486));
        QVERIFY(!(frame.windowFlags() & Qt::FramelessWindowHint));
    }

    void opensModalOverItsParentAndLoadsThePageEachTime()
    {
        FeedbackPageServer server;
        // The server takes any free loopback port, and pageUrl then reports that port.
        QVERIFY(server.listen(QHostAddress::LocalHost));
        qputenv("QUENDRIX_FEEDBACK_URL", server.pageUrl().toEncoded());
        QWidget parent;
        auto* button = new QPushButton(QStringLiteral("main"), &parent);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));

        for (int opening = 1; opening <= 2; ++opening) {
            const Opening result = runFeedbackWindow(parent, *button);
            QVERIFY2(result.loaded, "the page did not load in time");
            // The browser view is created only once the window is shown.
            QVERIFY(!result.viewBeforeShow);
            QVERIFY(result.modalOverParent);
            QCOMPARE(result.parentClicksTaken, 0);
            // The request count rises by one for each opening, so the page is fetched every time
            // rather than kept.
            QCOMPARE(server.pageRequests, opening);
        }
        // Closed, the window gives the parent back.
        QSignalSpy clicked(button, &QPushButton::clicked);
        QTest::mouseClick(parent.windowHandle(), Qt::LeftButton, {}, button->geometry().center());
        QCOMPARE(clicked.count(), 1);
        qunsetenv("QUENDRIX_FEEDBACK_URL");
    }
};

int main(int argc, char* argv[])
{
    // This must run before QApplication is constructed, which is why the test has its own main
    // instead of QTEST_MAIN.
    CExplorer::PrepareBeforeApplication();
    QApplication app(argc, argv);
    TestCFrame test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_CFrame.moc"
