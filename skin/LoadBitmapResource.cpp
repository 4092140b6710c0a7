/*
 * Resolves a resource name or number to a bitmap file in the resource directory. The upper-cased
 * path is tried first, then every .bmp file there is compared without regard to case.
 */
#include "skin/LoadBitmapResource.h"

#include <QDirIterator>
#include <QFileInfo>

namespace {

const QString kBitmapDir = QStringLiteral(":/bitmaps");

QString findCaseInsensitive(const QString& name)
{
    QDirIterator it(kBitmapDir, {QStringLiteral("*.bmp")}, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        // completeBaseName strips only the last suffix, so "cmdcallU" matches CMDCALLU.bmp, but a
        // file named a.b.bmp compares as "a.b".
        if (QFileInfo(path).completeBaseName().compare(name, Qt::CaseInsensitive) == 0) {
            return path;
        }
    }
    return {};
}

} // namespace

QImage LoadBitmapResource(const QString& nameOrNumber)
{
    if (nameOrNumber.isEmpty()) {
        return {};
    }
    // Resources are stored under capital names, so the direct path is the usual hit.
    QString path = kBitmapDir + u'/' + nameOrNumber.toUpper() + QStringLiteral(".bmp");
    if (!QFileInfo::exists(path)) {
        path = findCaseInsensitive(nameOrNumber);
    }
    return path.isEmpty() ? QImage() : QImage(path);
}
