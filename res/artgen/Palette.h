#pragma once
// The one colour scheme shared by every window and button, so beds under buttons match.
#include <QColor>

namespace art {

// Window key colours: pixels of these colours are cut out of the shaped windows.
inline const QColor kKeyMagenta{255, 48, 255}; // main and login windows
inline const QColor kKeyOrchid{198, 7, 196};   // phonebook and recent-calls windows
inline const QColor kKeyChannel{255, 0, 255};  // slider channel
inline const QColor kKeyThumb{0, 255, 0};      // slider thumbs

inline const QColor kOutline{38, 46, 58};
inline const QColor kHeader{36, 45, 58}; // dark cap of every window
inline const QColor kHeaderHighlight{62, 74, 92};
inline const QColor kBody{236, 240, 245}; // flat body: the bed of most buttons
inline const QColor kBodyShade{214, 220, 228};
inline const QColor kPanel{248, 250, 252}; // cards behind labels and edits
inline const QColor kPanelBorder{196, 204, 214};
inline const QColor kLcd{214, 230, 236}; // display behind the status lines
inline const QColor kLcdBorder{128, 150, 162};
inline const QColor kNumberField{246, 242, 242}; // the number box's own background
inline const QColor kText{28, 36, 46};
inline const QColor kTextMuted{102, 114, 128};
inline const QColor kAccent{25, 118, 210};
inline const QColor kAccentDark{16, 86, 166};
inline const QColor kGreen{46, 170, 80};
inline const QColor kGreenDark{30, 128, 58};
inline const QColor kRed{222, 56, 50};
inline const QColor kRedDark{170, 34, 30};
inline const QColor kKeyFace{255, 255, 255};
inline const QColor kKeyFaceLow{238, 242, 247};
inline const QColor kKeyBorder{184, 194, 206};
inline const QColor kPressed{206, 218, 232};

inline constexpr const char* kFontFamily = "DejaVu Sans";
inline constexpr const char* kCondensedFamily = "DejaVu Sans Condensed";

} // namespace art
