#pragma once
// Every push button's released ("U") and pressed ("D") images.
#include "Glyphs.h"

#include <QImage>
#include <QString>
#include <optional>
#include <vector>

namespace art {

enum class ButtonStyle
{
    Key,      // keypad key with digit and letters
    Call,     // round green button
    HangUp,   // round red button
    Function, // small key with icon over caption
    Primary,  // blue pill
    Success,  // green pill
    Neutral,  // white pill
    Danger,   // white pill with red caption
    Header,   // chip on the dark window cap
    Field,    // icon inside the number field
};

struct ButtonArt
{
    const char* name; // bitmap name without U/D
    int width;
    int height;
    bool hasPressed;
    ButtonStyle style;
    Glyph glyph;
    const char* caption;
    const char* letters; // keypad letters, or nullptr
    int faceWidth;       // width of the drawn face from the left; 0: the whole button
};

[[nodiscard]] const std::vector<ButtonArt>& allButtons();

[[nodiscard]] QImage renderButton(const ButtonArt& art, bool pressed);

} // namespace art
