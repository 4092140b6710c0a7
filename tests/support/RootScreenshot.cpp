/*
 * Captures the X root window as PNG through ImageMagick's import, returning a null image after a
 * 10 s timeout or a nonzero exit.
 */
#include "RootScreenshot.h"

#include <QProcess>
#include <QStringList>

QImage RootScreenshot()
{
    QProcess import;
    import.start(QStringLiteral("import"),
                 {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
    if (!import.waitForFinished(10000) || import.exitCode() != 0) {
        return {};
    }
    return QImage::fromData(import.readAllStandardOutput(), "PNG");
}
