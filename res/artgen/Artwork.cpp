/*
 * Collects every generated bitmap and icon as named images. Fixed window and control images come
 * first under numeric names, then each entry of the button table as a released image and, where it
 * has one, a pressed image.
 */
#include "Artwork.h"

#include "ButtonArt.h"
#include "ControlArt.h"
#include "Palette.h"
#include "WindowArt.h"

namespace art {

std::vector<NamedImage> allBitmaps()
{
    std::vector<NamedImage> bitmaps = {
        {QStringLiteral("225"), mainWindowBackground()},
        {QStringLiteral("208"), loginBackground()},
        {QStringLiteral("199"), phonebookBackground()},
        {QStringLiteral("177"), recentCallsBackground()},
        {QStringLiteral("221"), sliderChannel()},
        {QStringLiteral("223"), sliderChannel8()},
        {QStringLiteral("222"), sliderThumb(QColor(0, 150, 136))}, // microphone
        {QStringLiteral("224"), sliderThumb(kAccent)},             // speaker
    };
    // Button names gain U for released and D for pressed, so CMDCALL yields CMDCALLU and CMDCALLD;
    // entries without a pressed image yield only the U image.
    for (const ButtonArt& button : allButtons()) {
        const QString name = QString::fromLatin1(button.name);
        bitmaps.push_back({name + QLatin1Char('U'), renderButton(button, false)});
        if (button.hasPressed)
            bitmaps.push_back({name + QLatin1Char('D'), renderButton(button, true)});
    }
    return bitmaps;
}

std::vector<NamedImage> allIcons()
{
    std::vector<NamedImage> icons;
    for (int side : {16, 24, 32, 48, 64, 128})
        icons.push_back({QStringLiteral("128-%1").arg(side), appIcon(side)});
    // The 256-pixel icon takes the plain name, while each smaller size carries its side as a
    // suffix, e.g. 128-16.
    icons.push_back({QStringLiteral("128"), appIcon(256)});
    return icons;
}

} // namespace art
