#include "skin/VerdanaFont.h"

#include <QStringList>

QFont VerdanaFont(int pixelHeight, bool bold)
{
    QFont font;
    // DejaVu Sans descends from Bitstream Vera, drawn to Verdana's wide, tall proportions.
    font.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}
