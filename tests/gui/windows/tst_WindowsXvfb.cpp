/*
 * Shows each skinned window on a real X display and compares a root-window screenshot with the
 * window's bitmap, pixel by pixel. mismatches walks every bitmap pixel and skips those a child
 * control covers. It counts each screen pixel that differs from the artwork, or from kDesktop
 * where the artwork holds the key colour. makeWindow builds the window kind named by a data row.
 * The two documentation tests skip unless a screenshot directory is set, and they only save
 * pictures.
 */
#include "windows/CAboutDlg.h"
#include "windows/CCalllist.h"
#include "windows/CExplorer.h"
#include "windows/CFrame.h"
#include "windows/CPhonebook.h"
#include "windows/Clogin.h"

#include "FeedbackPageServer.h"
#include "WindowsTestKit.h"
#include "records/AccountFile.h"
#include "records/CallLogStore.h"
#include "records/ContactStore.h"
#include "skin/LoadBitmapResource.h"
#include "skin/ShapeWindowFromBitmap.h"

#include "RootScreenshot.h"
#include <QSignalSpy>

#include <memory>

// The skinned windows on a real X display: cut to their outlines, centred, their artwork on
// screen. With QUENDRIX_SCREENSHOT_DIR set, each window's picture is saved there as well.
namespace {

// The colour a screen pixel must have where the bitmap holds its key colour.
constexpr QRgb kDesktop = 0xFFFFFF;
// Mask applied to both sides of every comparison, so that bits outside it, such as alpha, never
// count as a difference.
constexpr QRgb kRgb = 0xFFFFFF;

// Pixels that should show the bitmap (its own, not under a control) or the desktop (its key
// colour) and do not.
int mismatches(const QImage& screen, const QWidget& window, const QImage& bitmap, QRgb key)
{
    int wrong = 0;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            const QRgb art = bitmap.pixel(x, y) & kRgb;
            // Only pixels in the artwork's own colours are skipped under a control. A key-colour
            // pixel is checked even under a child, since it must show the desktop.
            if (art != (key & kRgb) && window.childAt(x, y)) {
                continue; // a control covers it
            }
            const QRgb expected = art == (key & kRgb) ? kDesktop : art;
            // Bitmap point (x, y) is shifted by the window's position to find its screen pixel.
            // For example, with the window at (100, 50), bitmap pixel (3, 4) is checked against
            // screen pixel (103, 54). Each differing pixel adds 1.
            wrong += (screen.pixel(window.pos() + QPoint(x, y)) & kRgb) != expected;
        }
    }
    return wrong;
}

// Crops the screenshot to the given area and saves it as name.png in the directory from
// QUENDRIX_SCREENSHOT_DIR; with the variable unset it does nothing. A failed save is recorded
// through QVERIFY, which returns only from this helper.
void saveForDocs(const QImage& screen, const QRect& area, const QString& name)
{
    const QString dir = qEnvironmentVariable("QUENDRIX_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QVERIFY(screen.copy(area).save(QDir(dir).filePath(name + QStringLiteral(".png"))));
    }
}

// Any kind other than login, phonebook or about gives the call list, which is how the
// "recent-calls" row reaches it. Clogin is the one window built without the main widget as its
// parent.
std::unique_ptr<QDialog> makeWindow(const QString& kind, RecordingPhone& phone, QWidget& main)
{
    if (kind == QLatin1String("login")) {
        return std::make_unique<Clogin>(phone);
    }
    if (kind == QLatin1String("phonebook")) {
        return std::make_unique<CPhonebook>(phone, &main);
    }
    if (kind == QLatin1String("about")) {
        return std::make_unique<CAboutDlg>(&main);
    }
    // Kept by the pointer only while the test runs: the test closes nothing.
    return std::make_unique<CCalllist>(phone, &main);
}

} // namespace

class TestWindowsXvfb : public QObject
{
    Q_OBJECT

private slots:
    void shapedWindowsShowTheirArtworkInTheirOutline_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("bitmap");
        QTest::addColumn<uint>("key");
        // bitmap names the resource holding the window's artwork, and key is that artwork's key
        // colour.
        QTest::newRow("login") << "login"
                               << "208" << uint(0xFF30FF);
        QTest::newRow("phonebook") << "phonebook"
                                   << "199" << uint(0xC607C4);
        QTest::newRow("recent calls") << "recent-calls"
                                      << "177" << uint(0xC607C4);
    }

    void shapedWindowsShowTheirArtworkInTheirOutline()
    {
        QFETCH(QString, kind);
        QFETCH(QString, bitmap);
        QFETCH(uint, key);
        WindowsTestBench bench;
        // An account, two contacts and two call log entries are written before the window is
        // built, so each window opens with data. The contacts file holds CRLF lines, a name
        // followed by a number.
        QVERIFY(SaveAccount({"alice", "secret", "pbx.example"}).ok());
        WindowsTestBench::writeFile(ContactsFileName, "Alice\r\n201\r\nBob\r\n305\r\n");
        QVERIFY(AppendCallLog("201", IncomingDirection).ok());
        QVERIFY(AppendCallLog("echo", OutgoingDirection).ok());
        QWidget main;
        const std::unique_ptr<QDialog> window = makeWindow(kind, bench.phone, main);
        // Converting to RGB32 gives plain pixel values that compare directly with the screenshot's
        // pixels.
        const QImage art = LoadBitmapResource(bitmap).convertToFormat(QImage::Format_RGB32);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(window->size(), art.size());
        // CentredOrigin gives the top-left point that centres the bitmap's size on the screen's
        // size.
        QCOMPARE(window->pos(), CentredOrigin(window->screen()->size(), art.size()));

        QImage screen;
        // -1 means no usable screenshot yet, which no pixel count can equal.
        int wrong = -1;
        // Polls for up to ten seconds, taking a fresh root screenshot each time, until no pixel
        // differs, because painting reaches the display some time after show().
        const bool matched = QTest::qWaitFor(
            [&] {
                screen = RootScreenshot();
                wrong = screen.isNull() ? -1 : mismatches(screen, *window, art, key);
                return wrong == 0;
            },
            10000);
        const QString saved = QDir::temp().filePath(kind + QStringLiteral("-xvfb.png"));
        // Only a failed match saves the last screenshot to the temp directory, and the failure
        // message gives its path and the count of differing pixels.
        if (!matched) {
            screen.save(saved);
        }
        QVERIFY2(matched,
                 qPrintable(QStringLiteral("%1 pixels differ (%2)").arg(wrong).arg(saved)));
        // Reached only after a match, so the documentation picture shows the fully painted window.
        saveForDocs(screen, window->geometry(), kind);
    }

    void aboutBoxForTheDocs()
    {
        if (qEnvironmentVariableIsEmpty("QUENDRIX_SCREENSHOT_DIR")) {
            QSKIP("only takes a picture for the documentation");
        }
        RecordingPhone phone;
        QWidget main;
        const std::unique_ptr<QDialog> about = makeWindow("about", phone, main);
        about->show();
        QVERIFY(QTest::qWaitForWindowExposed(about.get()));
        QTest::qWait(200); // no way to see that the box has painted, and this is no check
        saveForDocs(RootScreenshot(), about->geometry(), "about");
    }

    void feedbackWindowForTheDocs()
    {
        if (qEnvironmentVariableIsEmpty("QUENDRIX_SCREENSHOT_DIR")) {
            QSKIP("only takes a picture for the documentation");
        }
        FeedbackPageServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        // The frame's feedback page address comes from this variable, which is set before the
        // frame is built and unset at the end.
        qputenv("QUENDRIX_FEEDBACK_URL", server.pageUrl().toEncoded());
        CFrame frame; // placed where asked: with no window manager, a parent's placing is lost
        frame.move(40, 40);
        // The spy is attached before show(), so the first loadFinished cannot be missed.
        QSignalSpy loaded(frame.findChild<CExplorer*>(), &CExplorer::loadFinished);
        frame.show();
        QVERIFY(loaded.wait(30000));
        QTest::qWait(500); // the page paints after it has loaded
        saveForDocs(RootScreenshot(), frame.geometry(), "feedback");
        qunsetenv("QUENDRIX_FEEDBACK_URL");
    }
};

// main is written out by hand so that CExplorer::PrepareBeforeApplication runs before the
// QApplication exists.
int main(int argc, char* argv[])
{
    CExplorer::PrepareBeforeApplication();
    QApplication app(argc, argv);
    TestWindowsXvfb test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_WindowsXvfb.moc"
