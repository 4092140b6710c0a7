/*
 * Composites preview pictures from the generated bitmaps. writePreviews loads every bitmap into a
 * name-keyed library. composeWindow then paints each layout's background on a light desktop margin
 * and layers lists, edit boxes, labels, sliders and released buttons in that order.
 * composeButtonSheet lays out every button's released and pressed images. Key-coloured pixels are
 * made transparent, so the desktop shows through where the real window is cut away.
 */
#include "Preview.h"

#include "Artwork.h"
#include "ButtonArt.h"
#include "Canvas.h"
#include "Layouts.h"

#include <QDir>
#include <QHash>
#include <QPainter>

namespace art {
namespace {

constexpr int kMargin = 16;
const QColor kDesktop{250, 250, 250};

using Library = QHash<QString, QImage>;

// Key-coloured pixels become transparent, as the window shape or the slider mask makes them.
QImage keyedOut(const QImage& image, QRgb key)
{
    // ARGB32 gives each pixel an alpha to clear; matching against key relies on opaque input,
    // which keyedByCorner supplies by converting to RGB32 first.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if (line[x] == key)
                line[x] = qRgba(0, 0, 0, 0);
    }
    return out;
}

QImage keyedByCorner(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // Uses the top-left pixel as the key colour, which WindowArt's backgrounds keep in every
    // corner.
    return keyedOut(rgb, rgb.pixel(0, 0));
}

void drawBox(QPainter& p, const PlacedText& box, const QColor& fill, bool border)
{
    p.setPen(border ? QPen(QColor(122, 138, 154), 1) : QPen(Qt::NoPen));
    p.setBrush(fill);
    // The half-pixel inset puts the one-pixel border on pixel centres inside the rect, so it stays
    // crisp and within the edge.
    p.drawRect(QRectF(box.rect).adjusted(0.5, 0.5, -0.5, -0.5));
    drawText(p, QRectF(box.rect).adjusted(4, 0, -4, 0), box.text, uiFont(box.pixelHeight, false),
             Qt::black, static_cast<int>(box.align));
}

void drawList(QPainter& p, const QRect& rect)
{
    p.setPen(QPen(QColor(122, 138, 154), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5));
    const QStringList rows{QStringLiteral("Alice--201"), QStringLiteral("Bob--305"),
                           QStringLiteral("Carol--412")};
    for (int i = 0; i < rows.size(); ++i)
        drawText(p, QRectF(rect.x() + 4, rect.y() + 2 + i * 16, rect.width() - 8, 16), rows[i],
                 uiFont(11, false), Qt::black, Qt::AlignLeft | Qt::AlignVCenter);
}

void drawSlider(QPainter& p, QPoint at, const QImage& channel, const QImage& thumb)
{
    // Channel and thumb share one top-left; the thumb is drawn 26 pixels lower, and the clip keeps
    // it inside the channel.
    constexpr int kThumbTop = 26; // value 3 of 0..10
    p.drawImage(at, keyedByCorner(channel));
    p.save();
    p.setClipRect(QRect(at, channel.size()));
    p.drawImage(at + QPoint(0, kThumbTop), keyedByCorner(thumb));
    p.restore();
}

QImage composeWindow(const WindowLayout& layout, const Library& lib)
{
    const QImage background = lib.value(layout.background).convertToFormat(QImage::Format_RGB32);
    // The canvas grows by kMargin on each side, so a 301 x 500 main background gives a 333 x 532
    // preview.
    return renderOpaque(
        background.size() + QSize(2 * kMargin, 2 * kMargin), kDesktop, [&](QPainter& p) {
            p.translate(kMargin, kMargin);
            p.drawImage(0, 0, keyedByCorner(background));
            for (const QRect& list : layout.lists)
                drawList(p, list);
            for (const PlacedText& edit : layout.edits)
                drawBox(p, edit,
                        layout.name == QLatin1String("main") ? QColor(246, 242, 242) : Qt::white,
                        layout.name != QLatin1String("main"));
            for (const PlacedText& label : layout.labels)
                drawText(p, label.rect, label.text, uiFont(label.pixelHeight, false, true),
                         Qt::black, static_cast<int>(label.align));
            for (const auto& [at, thumb] : layout.sliders)
                drawSlider(p, at, lib.value(QStringLiteral("221")), lib.value(thumb));
            for (const PlacedButton& button : layout.buttons)
                p.drawImage(button.at, lib.value(button.bitmap + QLatin1Char('U')));
        });
}

// Every button's released and pressed images side by side, in two columns of name, U, D.
QImage composeButtonSheet(const Library& lib)
{
    constexpr int kRow = 44, kName = 110, kImage = 96, kColumn = kName + 2 * kImage;
    const auto& buttons = allButtons();
    // Buttons fill the first column top to bottom, then the second. Rounding up means that with 5
    // buttons, rows is 3 and indices 3 and 4 go to the second column.
    const int rows = static_cast<int>(buttons.size() + 1) / 2;
    return renderOpaque(QSize(2 * kColumn, rows * kRow), kDesktop, [&](QPainter& p) {
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            const QString name = QString::fromLatin1(buttons[i].name);
            const int x = static_cast<int>(i) / rows * kColumn;
            const int y = static_cast<int>(i) % rows * kRow + 4;
            drawText(p, QRectF(x + 4, y, kName - 8, 16), name, uiFont(10, false), Qt::black,
                     Qt::AlignLeft);
            const QImage up = lib.value(name + QLatin1Char('U'));
            p.drawImage(x + kName, y, up);
            // A button without a D image repeats its U image in the pressed column.
            p.drawImage(x + kName + kImage, y, lib.value(name + QLatin1Char('D'), up));
        }
    });
}

} // namespace

bool writePreviews(const QString& dir)
{
    if (!QDir().mkpath(dir))
        return false;
    Library lib;
    for (auto& [name, image] : allBitmaps())
        lib.insert(name, image);
    bool ok = true;
    for (const WindowLayout& layout : allLayouts())
        ok = composeWindow(layout, lib).save(dir + QLatin1Char('/') + layout.name + ".png") && ok;
    return composeButtonSheet(lib).save(dir + QStringLiteral("/buttons.png")) && ok;
}

} // namespace art
