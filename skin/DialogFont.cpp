/*
 * Builds the dialog font by taking the first listed face that the font database reports as
 * installed, together with that face's own pixel size.
 */
#include "skin/DialogFont.h"

#include <QFontDatabase>
#include <QStringList>

QFont DialogFont()
{
    struct Face
    {
        const char* family;
        int pixelSize;
    };
    static constexpr Face faces[] = {{"Tahoma", 11}, {"DejaVu Sans Condensed", 10}};
    const QStringList installed = QFontDatabase::families();
    QFont font;
    font.setStyleHint(QFont::SansSerif);
    // This size is kept when no listed face is installed: a generic sans-serif at 10 pixels.
    font.setPixelSize(10);
    for (const Face& face : faces) {
        const QString family = QString::fromLatin1(face.family);
        if (installed.contains(family, Qt::CaseInsensitive)) {
            font.setFamilies({family});
            font.setPixelSize(face.pixelSize);
            break;
        }
    }
    return font;
}
