/*
 * Builds the fixed control placements of the four windows (main, login, phonebook and recent
 * calls), converting dialog-unit coordinates to window pixels through duPoint and duRect. Each
 * make function fills one WindowLayout with a background bitmap name, buttons, labels, edits,
 * lists and sliders. allLayouts builds all four on its first call and hands out the same vector
 * afterwards.
 */
#include "Layouts.h"

#include "DialogUnits.h"

namespace art {
namespace {

// Stores the bitmap name without its U/D suffix, which Preview appends when it looks the image up,
// and converts the dialog-unit position to pixels.
PlacedButton button(const char* bitmap, int x, int y)
{
    return {QString::fromLatin1(bitmap), duPoint(x, y)};
}

// Vertical centring is always added to the caller's horizontal alignment; pixelHeight is 11 when a
// call gives none.
PlacedText text(const char* sample, QRect rect, Qt::Alignment align, int pixelHeight = 11)
{
    return {QString::fromUtf8(sample), rect, align | Qt::AlignVCenter, pixelHeight};
}

WindowLayout makeMain()
{
    WindowLayout l;
    l.name = QStringLiteral("main");
    // Names an entry of the bitmap library that Preview builds from allBitmaps, not a file path.
    l.background = QStringLiteral("225");
    l.buttons = {
        button("CMDCALL", 18, 122),       button("CMDCANCEL", 161, 123),
        button("CMDONE", 54, 202),        button("CMDTWO", 84, 202),
        button("CMDTHREE", 116, 202),     button("CMDFOUR", 54, 224),
        button("CMDFIVE", 84, 224),       button("CMDSIX", 116, 224),
        button("CMDSEVEN", 54, 245),      button("CMDEIGHT", 84, 245),
        button("CMDNINE", 116, 245),      button("CMDSTAR", 54, 266),
        button("CMDZERO", 84, 266),       button("CMDPOUND", 116, 266),
        button("CMDREDIAL", 115, 163),    button("CMDPHONE", 27, 163),
        button("CMDLOGIN", 71, 121),      button("CMDBACK", 146, 103),
        button("CMDCLEAR", 161, 103),     button("CMDMINIMIZE", 127, 22),
        button("CMDRECENTCALL", 84, 163), button("CMDCLOSE", 154, 22),
        button("CMDHOLD", 53, 163),       button("CMDFEEDBACK", 141, 163),
    };
    l.labels = {
        text("Registered", duRect(23, 51, 113, 11), Qt::AlignLeft, 14),
        text("Call Active", duRect(24, 67, 81, 14), Qt::AlignLeft, 14),
        text("00:01:42", duRect(123, 70, 39, 8), Qt::AlignLeft, 12),
    };
    l.edits = {text("5551234", duRect(63, 102, 80, 12), Qt::AlignHCenter, 13)};
    // Each slider pairs its top-left with the name of its thumb bitmap; the channel bitmap is not
    // stored here.
    l.sliders = {{duPoint(164, 211), QStringLiteral("222")},
                 {duPoint(33, 212), QStringLiteral("224")}};
    return l;
}

WindowLayout makeLogin()
{
    WindowLayout l;
    l.name = QStringLiteral("login");
    l.background = QStringLiteral("208");
    l.buttons = {button("CMDLLOGIN", 40, 125), button("CMDCCANCEL", 106, 126)};
    l.labels = {
        text("PASSWORD", duRect(26, 84, 44, 8), Qt::AlignLeft),
        text("USERNAME", duRect(25, 62, 36, 8), Qt::AlignLeft),
        text("IAX", duRect(15, 42, 51, 8), Qt::AlignHCenter),
    };
    l.edits = {
        text("pbx.example.net", duRect(67, 39, 75, 12), Qt::AlignLeft),
        text("alice", duRect(68, 58, 75, 12), Qt::AlignLeft),
        text("\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF", duRect(68, 81, 75, 12), Qt::AlignLeft),
    };
    return l;
}

WindowLayout makePhonebook()
{
    WindowLayout l;
    l.name = QStringLiteral("phonebook");
    l.background = QStringLiteral("199");
    l.buttons = {button("CMDPBADD", 11, 225), button("CMDPBEDIT", 47, 226),
                 button("CMDPBDELETE", 76, 226), button("CMDPBCALL", 112, 225),
                 button("CMDCLOSE", 130, 4)};
    l.labels = {text("NAME", duRect(19, 158, 25, 8), Qt::AlignLeft),
                text("NUMBER", duRect(19, 174, 28, 8), Qt::AlignLeft)};
    l.edits = {text("Alice", duRect(52, 153, 83, 14), Qt::AlignLeft),
               text("201", duRect(52, 170, 83, 14), Qt::AlignLeft)};
    l.lists = {duRect(21, 36, 123, 102)};
    return l;
}

WindowLayout makeRecentCalls()
{
    WindowLayout l;
    l.name = QStringLiteral("recent-calls");
    l.background = QStringLiteral("177");
    l.buttons = {button("CMDPBCLEAR", 112, 189), button("CMBPBCANCEL", 39, 189)};
    l.lists = {duRect(17, 36, 130, 65)};
    return l;
}

} // namespace

const std::vector<WindowLayout>& allLayouts()
{
    // A function-local static, so the layouts are built once, on first call, and the returned
    // reference stays valid for the rest of the program.
    static const std::vector<WindowLayout> layouts = {makeMain(), makeLogin(), makePhonebook(),
                                                      makeRecentCalls()};
    return layouts;
}

} // namespace art
