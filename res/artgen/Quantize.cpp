/*
 * Converts an image to an 8-bit colour-table image. toIndexed8 builds a histogram of every non-key
 * colour, and medianCut splits that set into at most 255 boxes. The count-weighted average of each
 * box becomes one table entry after the key at index 0. Each pixel then maps to the closest entry
 * by squared RGB distance, memoised per colour, while key pixels map straight to index 0.
 */
#include "Quantize.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <climits>
#include <vector>

namespace art {

namespace {

struct ColourCount
{
    QRgb rgb;
    int count;
};

using Box = std::vector<ColourCount>;

int channel(QRgb c, int which)
{
    return which == 0 ? qRed(c) : which == 1 ? qGreen(c) : qBlue(c);
}

// Returns the channel (0 red, 1 green, 2 blue) with the largest max-minus-min spread across the
// box and writes that spread to range; ties go to the lower channel.
int widestChannel(const Box& box, int* range)
{
    std::array<int, 3> lo{255, 255, 255}, hi{0, 0, 0};
    for (const auto& cc : box) {
        for (int ch = 0; ch < 3; ++ch) {
            lo[ch] = std::min(lo[ch], channel(cc.rgb, ch));
            hi[ch] = std::max(hi[ch], channel(cc.rgb, ch));
        }
    }
    int best = 0;
    for (int ch = 1; ch < 3; ++ch)
        if (hi[ch] - lo[ch] > hi[best] - lo[best])
            best = ch;
    *range = hi[best] - lo[best];
    return best;
}

// Median cut: split the box with the widest colour range at its weighted median.
std::vector<Box> medianCut(Box all, std::size_t maxBoxes)
{
    std::vector<Box> boxes{std::move(all)};
    while (boxes.size() < maxBoxes) {
        int bestIndex = -1, bestRange = 0, bestChannel = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            int range = 0;
            const int ch = widestChannel(boxes[i], &range);
            // Histogram colours are distinct, so a box of two or more always has a range above
            // zero. Once only single-colour boxes remain, bestIndex stays -1 and the loop stops
            // short of maxBoxes.
            if (boxes[i].size() > 1 && range > bestRange) {
                bestIndex = static_cast<int>(i);
                bestRange = range;
                bestChannel = ch;
            }
        }
        if (bestIndex < 0)
            break;
        Box& box = boxes[static_cast<std::size_t>(bestIndex)];
        std::sort(box.begin(), box.end(), [bestChannel](const auto& a, const auto& b) {
            return channel(a.rgb, bestChannel) < channel(b.rgb, bestChannel);
        });
        long long total = 0;
        for (const auto& cc : box)
            total += cc.count;
        long long running = 0;
        // split is the first index at which the colours before it hold at least half the total
        // count, kept between 1 and size-1 so neither half is empty. Counts 8, 1, 1 split at 1;
        // counts 1, 1, 8 reach the limit and split at 2.
        std::size_t split = 1;
        for (; split < box.size() - 1; ++split) {
            running += box[split - 1].count;
            if (running * 2 >= total)
                break;
        }
        Box upper(box.begin() + static_cast<std::ptrdiff_t>(split), box.end());
        box.resize(split);
        boxes.push_back(std::move(upper));
    }
    return boxes;
}

QRgb average(const Box& box)
{
    // Count-weighted mean per channel, rounded to nearest by adding n/2 before the integer
    // division: values 10 and 11 with one pixel each give (21+1)/2 = 11.
    long long r = 0, g = 0, b = 0, n = 0;
    for (const auto& cc : box) {
        r += static_cast<long long>(qRed(cc.rgb)) * cc.count;
        g += static_cast<long long>(qGreen(cc.rgb)) * cc.count;
        b += static_cast<long long>(qBlue(cc.rgb)) * cc.count;
        n += cc.count;
    }
    return qRgb(static_cast<int>((r + n / 2) / n), static_cast<int>((g + n / 2) / n),
                static_cast<int>((b + n / 2) / n));
}

int nearest(const QList<QRgb>& table, QRgb c)
{
    // Index 0 is skipped, so only key pixels ever get the key entry, even when a colour lies
    // nearer to it.
    int best = 1;
    int bestDistance = INT_MAX;
    for (int i = 1; i < table.size(); ++i) {
        const int dr = qRed(c) - qRed(table[i]);
        const int dg = qGreen(c) - qGreen(table[i]);
        const int db = qBlue(c) - qBlue(table[i]);
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

} // namespace

QImage toIndexed8(const QImage& image, const QColor& key)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRgb keyRgb = key.rgb();
    QHash<QRgb, int> histogram;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if (line[x] != keyRgb)
                ++histogram[line[x]];
    }
    Box all;
    for (auto it = histogram.cbegin(); it != histogram.cend(); ++it)
        all.push_back({it.key(), it.value()});
    // Sorting by rgb fixes the order that QHash leaves unspecified, so the same image always gives
    // the same table.
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.rgb < b.rgb; });

    QList<QRgb> table{keyRgb}; // entry 0 is the key, for key pixels only
    // 255 boxes plus the key entry fill at most the 256 slots an 8-bit index can address.
    for (const Box& box : medianCut(std::move(all), 255))
        table.push_back(average(box));

    QImage out(rgb.size(), QImage::Format_Indexed8);
    out.setColorTable(table);
    QHash<QRgb, int> cache;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* line = out.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            if (in[x] == keyRgb) {
                line[x] = 0;
                continue;
            }
            auto it = cache.find(in[x]);
            if (it == cache.end())
                it = cache.insert(in[x], nearest(table, in[x]));
            line[x] = static_cast<uchar>(it.value());
        }
    }
    return out;
}

} // namespace art
