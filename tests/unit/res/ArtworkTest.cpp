// The packed artwork: every bitmap the windows load, at its exact size and bit depth, with key
// colours where the window shapes and slider masks expect them and no fringe around them.
#include <QFile>
#include <QImage>
#include <QtEndian>
#include <gtest/gtest.h>

#include <queue>
#include <string>
#include <vector>

namespace {

struct BmpHeader
{
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
};

// Reads the file and info headers of a packed BMP; false if it is missing or not a BMP.
bool readBmpHeader(const QString& path, BmpHeader* header)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Thirty bytes cover the 14-byte file header and the info header up to the bit count, with
    // width at offset 18, height at 22 and bits per pixel at 28.
    const QByteArray bytes = file.read(30);
    if (bytes.size() < 30 || !bytes.startsWith("BM"))
        return false;
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    header->width = qFromLittleEndian<qint32>(data + 18);
    // Height is signed because a negative value marks a top-down bitmap, which is why expectBitmap
    // compares its absolute value.
    header->height = qFromLittleEndian<qint32>(data + 22);
    header->bitsPerPixel = qFromLittleEndian<quint16>(data + 28);
    return true;
}

QString bitmapPath(const std::string& name)
{
    // Maps a name to the resource path, e.g. "225" gives ":/bitmaps/225.bmp".
    return QStringLiteral(":/bitmaps/%1.bmp").arg(QString::fromStdString(name));
}

QImage loadRgb(const std::string& name)
{
    // Converting to RGB32 lets 8-bit palette bitmaps and 24-bit bitmaps be compared pixel by pixel
    // as plain QRgb values.
    return QImage(bitmapPath(name)).convertToFormat(QImage::Format_RGB32);
}

struct Expected
{
    std::string name;
    int width;
    int height;
    int bits;
};

// Each entry gives the name, the width, the height and the bits per pixel stored in the file
// header.
const std::vector<Expected> kWindowAndSliderBitmaps = {
    {"225", 301, 500, 24}, {"208", 250, 250, 24}, {"199", 250, 415, 8}, {"177", 250, 356, 24},
    {"221", 10, 100, 24},  {"222", 13, 12, 8},    {"224", 13, 12, 8},   {"223", 10, 100, 8},
};

struct ButtonCase
{
    std::string name; // without U/D
    int width;
    int height;
    // False where only the released U image exists; the test then requires that no D file is
    // packed.
    bool hasPressed;
};

// Every button image is checked at 24 bits per pixel, and each name gets U appended for released
// and D for pressed.
const std::vector<ButtonCase> kButtons = {
    {"CMDCALL", 33, 32, true},     {"CMDCANCEL", 32, 32, true},    {"CMDONE", 46, 32, true},
    {"CMDTWO", 47, 32, true},      {"CMDTHREE", 46, 32, true},     {"CMDFOUR", 46, 31, true},
    {"CMDFIVE", 47, 31, true},     {"CMDSIX", 46, 31, true},       {"CMDSEVEN", 46, 31, true},
    {"CMDEIGHT", 47, 31, true},    {"CMDNINE", 46, 31, true},      {"CMDSTAR", 46, 31, true},
    {"CMDZERO", 47, 31, true},     {"CMDPOUND", 46, 31, true},     {"CMDREDIAL", 39, 32, true},
    {"CMDPHONE", 39, 32, true},    {"CMDLOGIN", 89, 39, true},     {"CMDBACK", 23, 20, true},
    {"CMDCLEAR", 20, 20, true},    {"CMDMINIMIZE", 38, 14, true},  {"CMDRECENTCALL", 47, 32, true},
    {"CMDCLOSE", 39, 14, true},    {"CMDHOLD", 47, 32, true},      {"CMDFEEDBACK", 37, 32, true},
    {"CMDLLOGIN", 43, 21, false},  {"CMDCCANCEL", 49, 18, false},  {"CMDPBADD", 54, 26, true},
    {"CMDPBEDIT", 41, 25, false},  {"CMDPBDELETE", 62, 24, true},  {"CMDPBCALL", 59, 24, true},
    {"CMDPBCLEAR", 40, 21, false}, {"CMBPBCANCEL", 46, 21, false},
};

struct ShapeCase
{
    std::string name;
    // Exact colour for transparent areas, compared by equality against RGB32 pixels, whose alpha
    // is opaque just as qRgb's is.
    QRgb key;
};

const std::vector<ShapeCase> kShapes = {
    {"225", qRgb(255, 48, 255)},
    {"208", qRgb(255, 48, 255)},
    {"199", qRgb(198, 7, 196)},
    {"177", qRgb(198, 7, 196)},
};

// Anti-aliasing into the key colour would leave pixels close to it on the window's edge.
bool nearKey(QRgb pixel, QRgb key)
{
    const int dr = qRed(pixel) - qRed(key);
    const int dg = qGreen(pixel) - qGreen(key);
    const int db = qBlue(pixel) - qBlue(key);
    // Squared RGB distance below 180 squared, i.e. 32400; e.g. (255, 48, 155) against key (255,
    // 48, 255) differs by 100 in blue, 10000 < 32400, so it counts as near.
    return dr * dr + dg * dg + db * db < 180 * 180;
}

// Pixels that are not key but touch a key pixel and are close to it in colour.
std::vector<QPoint> fringePixels(const QImage& image, QRgb key)
{
    std::vector<QPoint> fringe;
    // Only four-neighbours are checked; a pixel touching key only diagonally is not fringe.
    const QPoint steps[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Key pixels are transparent and distant colours form a crisp edge, so only
            // near-but-unequal pixels are examined.
            if (pixel == key || !nearKey(pixel, key))
                continue;
            for (const QPoint& step : steps) {
                const QPoint n(x + step.x(), y + step.y());
                if (image.rect().contains(n) && image.pixel(n) == key) {
                    fringe.push_back({x, y});
                    // Stops at the first key neighbour so each fringe pixel is recorded once.
                    break;
                }
            }
        }
    return fringe;
}

// Key pixels that the outside cannot reach: holes punched into the window's body.
int enclosedKeyPixels(const QImage& image, QRgb key)
{
    const int w = image.width(), h = image.height();
    // One flag per pixel, indexed as y * w + x.
    std::vector<char> seen(static_cast<std::size_t>(w * h), 0);
    std::queue<QPoint> todo;
    // Marks and queues only unseen key pixels, so each pixel enters the queue at most once.
    auto visit = [&](int x, int y) {
        auto& s = seen[static_cast<std::size_t>(y * w + x)];
        if (!s && image.pixel(x, y) == key) {
            s = 1;
            todo.push({x, y});
        }
    };
    // Seeds the fill from every key pixel on the border; corners are visited twice, but the seen
    // flag drops the repeat.
    for (int x = 0; x < w; ++x) {
        visit(x, 0);
        visit(x, h - 1);
    }
    for (int y = 0; y < h; ++y) {
        visit(0, y);
        visit(w - 1, y);
    }
    // Breadth-first fill over bounds-checked four-neighbours, marking every key pixel connected to
    // the border.
    while (!todo.empty()) {
        const QPoint p = todo.front();
        todo.pop();
        if (p.x() > 0)
            visit(p.x() - 1, p.y());
        if (p.x() < w - 1)
            visit(p.x() + 1, p.y());
        if (p.y() > 0)
            visit(p.x(), p.y() - 1);
        if (p.y() < h - 1)
            visit(p.x(), p.y() + 1);
    }
    // Any key pixel still unmarked is walled in by non-key pixels.
    int enclosed = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (image.pixel(x, y) == key && !seen[static_cast<std::size_t>(y * w + x)])
                ++enclosed;
    return enclosed;
}

void expectBitmap(const std::string& name, int width, int height, int bits)
{
    // The trace tags each failure with the bitmap name; an ASSERT failure returns only from this
    // helper, so the calling loop goes on to the next bitmap.
    SCOPED_TRACE(name);
    BmpHeader header;
    ASSERT_TRUE(readBmpHeader(bitmapPath(name), &header));
    EXPECT_EQ(header.width, width);
    EXPECT_EQ(std::abs(header.height), height);
    EXPECT_EQ(header.bitsPerPixel, bits);
    // After the header check, Qt must also decode the file, and at the same size.
    const QImage image(bitmapPath(name));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(width, height));
}

TEST(Artwork, WindowAndSliderBitmapsHaveTheirSizesAndDepths)
{
    for (const Expected& e : kWindowAndSliderBitmaps)
        expectBitmap(e.name, e.width, e.height, e.bits);
}

TEST(Artwork, EveryButtonHasItsImagesAtTheButtonSize)
{
    for (const ButtonCase& b : kButtons) {
        expectBitmap(b.name + "U", b.width, b.height, 24);
        if (b.hasPressed) {
            expectBitmap(b.name + "D", b.width, b.height, 24);
            // A pressed image equal to the released one would show no change when clicked.
            EXPECT_NE(loadRgb(b.name + "U"), loadRgb(b.name + "D")) << b.name << " looks unpressed";
        } else {
            // A pressed image here would replace the released one shown while pressed.
            EXPECT_FALSE(QFile::exists(bitmapPath(b.name + "D"))) << b.name;
        }
    }
}

TEST(Artwork, WindowShapesAreKeyedAtTheCornersWithCleanEdgesAndNoHoles)
{
    for (const ShapeCase& s : kShapes) {
        SCOPED_TRACE(s.name);
        const QImage image = loadRgb(s.name);
        ASSERT_FALSE(image.isNull());
        const int right = image.width() - 1, bottom = image.height() - 1;
        // All four corners must be exactly the key colour.
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
            EXPECT_EQ(image.pixel(corner), s.key) << corner.x() << "," << corner.y();
        // The window keeps its body: most of the bitmap and its centre are not key.
        EXPECT_NE(image.pixel(image.width() / 2, image.height() / 2), s.key);
        // Together, no fringe and no holes mean key appears only in regions reached from the
        // border, with a hard edge.
        EXPECT_EQ(fringePixels(image, s.key).size(), 0u);
        EXPECT_EQ(enclosedKeyPixels(image, s.key), 0);
    }
}

TEST(Artwork, PhonebookColourTableHoldsTheExactKey)
{
    const QImage image(bitmapPath("199"));
    // Bitmap 199 is stored with a palette, so the exact key can appear only if one palette entry
    // holds it.
    ASSERT_EQ(image.format(), QImage::Format_Indexed8);
    EXPECT_TRUE(image.colorTable().contains(qRgb(198, 7, 196)));
}

TEST(Artwork, ThumbsAreKeyedOnlyAtTheirTopLeftPixel)
{
    for (const std::string name : {"222", "224"}) {
        SCOPED_TRACE(name);
        const QImage image = loadRgb(name);
        // The key is the top-left pixel, and the count must be 1, so no other pixel of the thumb
        // shares its colour.
        const QRgb key = image.pixel(0, 0);
        int keyed = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                keyed += image.pixel(x, y) == key;
        EXPECT_EQ(keyed, 1);
    }
}

TEST(Artwork, ChannelIsKeyedByItsTopLeftPixelWithoutFringe)
{
    const QImage image = loadRgb("221");
    const QRgb key = image.pixel(0, 0);
    int solid = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            solid += image.pixel(x, y) != key;
    // More than 100 non-key pixels rule out a channel that is almost all key.
    EXPECT_GT(solid, 100) << "the channel shows a track";
    EXPECT_EQ(fringePixels(image, key).size(), 0u);
}

// Buttons are plain rectangles: their corners must show the colour the window has behind them,
// or each button would sit in a visible box. Places are dialog units of each template.
struct PlacedButton
{
    const char* window;
    const char* button;
    // Position of the button's top-left corner within the window's template, in dialog units.
    int duX;
    int duY;
};

const std::vector<PlacedButton> kPlacedButtons = {
    {"225", "CMDCALL", 18, 122},       {"225", "CMDCANCEL", 161, 123},
    {"225", "CMDONE", 54, 202},        {"225", "CMDTHREE", 116, 202},
    {"225", "CMDSTAR", 54, 266},       {"225", "CMDPOUND", 116, 266},
    {"225", "CMDREDIAL", 115, 163},    {"225", "CMDPHONE", 27, 163},
    {"225", "CMDLOGIN", 71, 121},      {"225", "CMDBACK", 146, 103},
    {"225", "CMDCLEAR", 161, 103},     {"225", "CMDMINIMIZE", 127, 22},
    {"225", "CMDRECENTCALL", 84, 163}, {"225", "CMDCLOSE", 154, 22},
    {"225", "CMDHOLD", 53, 163},       {"225", "CMDFEEDBACK", 141, 163},
    {"208", "CMDLLOGIN", 40, 125},     {"208", "CMDCCANCEL", 106, 126},
    {"199", "CMDPBADD", 11, 225},      {"199", "CMDPBEDIT", 47, 226},
    {"199", "CMDPBDELETE", 76, 226},   {"199", "CMDPBCALL", 112, 225},
    {"199", "CMDCLOSE", 130, 4},       {"177", "CMDPBCLEAR", 112, 189},
    {"177", "CMBPBCANCEL", 39, 189},
};

int mulDiv(int value, int numerator, int denominator)
{
    // Rounds value * numerator / denominator to the nearest integer, with halves rounded up, for
    // non-negative input; e.g. mulDiv(122, 13, 8) = (3172 + 8) / 16 = 198, the rounding of 198.25.
    return (value * numerator * 2 + denominator) / (2 * denominator);
}

bool sameColour(QRgb a, QRgb b)
{
    // The 8-bit phonebook background may round a colour by a step or two.
    return std::abs(qRed(a) - qRed(b)) <= 4 && std::abs(qGreen(a) - qGreen(b)) <= 4 &&
           std::abs(qBlue(a) - qBlue(b)) <= 4;
}

TEST(Artwork, ButtonCornersMatchTheWindowBehindThem)
{
    for (const PlacedButton& placed : kPlacedButtons) {
        SCOPED_TRACE(std::string(placed.window) + " " + placed.button);
        const QImage window = loadRgb(placed.window);
        const QImage button = loadRgb(std::string(placed.button) + "U");
        ASSERT_FALSE(window.isNull());
        ASSERT_FALSE(button.isNull());
        // Dialog units become pixels by scaling x by 6/4 and y by 13/8; CMDCALL at (18, 122) lands
        // at pixel (27, 198).
        const QPoint at(mulDiv(placed.duX, 6, 4), mulDiv(placed.duY, 13, 8));
        const int right = button.width() - 1, bottom = button.height() - 1;
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)}) {
            // The window pixel under each button corner is its position plus the corner offset
            // within the button.
            const QRgb behind = window.pixel(at + corner);
            EXPECT_TRUE(sameColour(button.pixel(corner), behind))
                << "corner " << corner.x() << "," << corner.y() << ": button " << std::hex
                << button.pixel(corner) << ", window " << behind;
        }
    }
}

TEST(Artwork, ProgramIconIsPacked)
{
    // The 128 icon must be square and carry alpha; the second icon is only required to load.
    const QImage icon(QStringLiteral(":/icons/128.png"));
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.width(), icon.height());
    EXPECT_TRUE(icon.hasAlphaChannel());
    EXPECT_FALSE(QImage(QStringLiteral(":/icons/128-16.png")).isNull());
}

} // namespace
