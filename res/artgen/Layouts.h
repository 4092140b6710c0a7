#pragma once
// Where each window's controls sit, from its dialog template, so the backgrounds leave room
// for them and the preview can place them.
#include <QRect>
#include <QString>
#include <vector>

namespace art {

struct PlacedButton
{
    QString bitmap; // bitmap name without the U/D suffix, e.g. "CMDCALL"
    QPoint at;      // top-left in window pixels
};

struct PlacedText
{
    QString text; // sample text for the preview
    QRect rect;
    Qt::Alignment align;
    int pixelHeight; // font height the window gives the label
};

struct WindowLayout
{
    QString name;       // preview file name
    QString background; // bitmap name
    std::vector<PlacedButton> buttons;
    std::vector<PlacedText> labels;
    std::vector<PlacedText> edits; // edit boxes, with sample content
    std::vector<QRect> lists;
    std::vector<std::pair<QPoint, QString>> sliders; // top-left and thumb bitmap
};

// Main, login, phonebook and recent-calls windows.
[[nodiscard]] const std::vector<WindowLayout>& allLayouts();

} // namespace art
