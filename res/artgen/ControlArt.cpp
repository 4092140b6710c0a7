/*
 * Paints the slider channel, the two slider thumbs and the program icon. The channel is drawn with
 * hard-edged rectangles on its key colour and is also offered as an 8-bit copy. Thumbs are painted
 * anti-aliased on the body colour, and their top-left pixel is then set to the thumb key colour
 * before the image is reduced to 8 bits. The icon alone keeps an alpha channel.
 */
#include "ControlArt.h"

#include "Canvas.h"
#include "Glyphs.h"
#include "Palette.h"
#include "Quantize.h"

#include <QPainter>
#include <array>

namespace art {
namespace {

// Thumb-centre rows of the values 0 to 10 on a 100-pixel channel with a 12-pixel thumb.
constexpr std::array<int, 11> kTickRows{6, 14, 23, 32, 41, 50, 58, 67, 76, 85, 94};

} // namespace

QImage sliderChannel()
{
    // Drawn without anti-aliasing: every pixel is either key or solid, so no edge blends with
    // the key colour.
    QImage image(10, 100, QImage::Format_RGB32);
    image.fill(kKeyChannel);
    QPainter p(&image);
    // The groove is a 4-pixel-wide bar from row 3 through row 96, with a darker left edge and top
    // edge and a one-pixel cap above and below its middle two columns.
    p.fillRect(3, 3, 4, 94, QColor(170, 181, 194));
    p.fillRect(3, 3, 1, 94, QColor(120, 132, 148));
    p.fillRect(3, 3, 4, 1, QColor(120, 132, 148));
    p.fillRect(4, 2, 2, 1, QColor(150, 162, 176));
    p.fillRect(4, 97, 2, 1, QColor(150, 162, 176));
    // Two-pixel tick marks sit on both outer edges of the channel at each value's row.
    for (int row : kTickRows) {
        p.fillRect(0, row, 2, 1, kTextMuted);
        p.fillRect(8, row, 2, 1, kTextMuted);
    }
    return image;
}

QImage sliderChannel8()
{
    return toIndexed8(sliderChannel(), kKeyChannel);
}

QImage sliderThumb(const QColor& accent)
{
    QImage image = renderOpaque(QSize(13, 12), kBody, [&](QPainter& p) {
        // The knob spans x 0.5 to 9.5, so the columns to its right keep the body colour.
        const QRectF knob(0.5, 0.5, 9, 11);
        QLinearGradient g(knob.topLeft(), knob.bottomLeft());
        g.setColorAt(0, accent.lighter(125));
        g.setColorAt(1, accent.darker(115));
        p.setPen(QPen(accent.darker(140), 1));
        p.setBrush(g);
        p.drawRoundedRect(knob, 2.5, 2.5);
        p.setPen(QPen(QColor(255, 255, 255, 200), 1));
        // Three semi-transparent white grip lines sit at rows 4, 6 and 8, offset half a pixel so
        // each covers exactly one pixel row.
        for (int y : {4, 6, 8})
            p.drawLine(QPointF(2.5, y + 0.5), QPointF(7.5, y + 0.5));
    });
    // The corner is set after painting, so the top-left pixel is exactly the key colour whatever
    // the anti-aliasing left there.
    image.setPixel(0, 0, kKeyThumb.rgb());
    return toIndexed8(image, kKeyThumb);
}

QImage appIcon(int side)
{
    // Unlike the other images, the icon keeps a transparent background around its rounded tile.
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = side;
    // The tile leaves a 4% margin on each side and is rounded by 22% of the side, and the handset
    // is inset a further 18%. On a 32-pixel icon, for example, the tile is about 29.4 pixels wide
    // with a 7-pixel radius.
    const QRectF tile(s * 0.04, s * 0.04, s * 0.92, s * 0.92);
    QLinearGradient g(tile.topLeft(), tile.bottomRight());
    g.setColorAt(0, QColor(52, 140, 228));
    g.setColorAt(1, kAccentDark);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(tile, s * 0.22, s * 0.22);
    drawGlyph(p, Glyph::Handset, tile.adjusted(s * 0.18, s * 0.18, -s * 0.18, -s * 0.18),
              Qt::white);
    return image;
}

} // namespace art
