/*
 * Builds each main-window bitmap button from its caption and checks that it sizes itself to its
 * released image and paints differently when pressed. It then builds the two level sliders on
 * channel bitmap 221 and checks their size and how they map values to pixels.
 */
#include "skin/CBitmapButton.h"
#include "skin/CBitmapSlider.h"

#include <QTest>

// The controls dressed in the program's own artwork, as the main window dresses them.
class TestSkinArtwork : public QObject
{
    Q_OBJECT

private slots:
    void mainWindowButtonsTakeTheirReleasedImageSize_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("size");
        // Each size is that of the caption's released image, and the caption also names the test
        // row.
        const QList<QPair<const char*, QSize>> buttons{
            {"cmdcall", {33, 32}},  {"cmdcancel", {32, 32}},   {"cmdone", {46, 32}},
            {"cmdtwo", {47, 32}},   {"cmdthree", {46, 32}},    {"cmdfour", {46, 31}},
            {"cmdfive", {47, 31}},  {"cmdsix", {46, 31}},      {"cmdseven", {46, 31}},
            {"cmdeight", {47, 31}}, {"cmdnine", {46, 31}},     {"cmdstar", {46, 31}},
            {"cmdzero", {47, 31}},  {"cmdPound", {46, 31}},    {"cmdredial", {39, 32}},
            {"cmdphone", {39, 32}}, {"cmdlogin", {89, 39}},    {"cmdback", {23, 20}},
            {"cmdclear", {20, 20}}, {"cmdminimize", {38, 14}}, {"cmdrecentcall", {47, 32}},
            {"cmdclose", {39, 14}}, {"cmdhold", {47, 32}},     {"cmdfeedback", {37, 32}}};
        for (const auto& [caption, size] : buttons) {
            QTest::newRow(caption) << QString::fromLatin1(caption) << size;
        }
    }

    void mainWindowButtonsTakeTheirReleasedImageSize()
    {
        QFETCH(QString, caption);
        QFETCH(QSize, size);
        QWidget window;
        CBitmapButton button(caption, &window);
        // AutoLoad must succeed before the button's size says anything about its artwork.
        QVERIFY(button.AutoLoad());
        QCOMPARE(button.size(), size);
        // Pressed and released must look different, or a press would give no feedback.
        const QImage released = button.grab().toImage();
        button.setDown(true);
        QVERIFY(button.grab().toImage() != released);
    }

    void levelSlidersTakeTheChannelSize()
    {
        QWidget window;
        // Both thumbs must give the same size and mapping, so the channel, not the thumb, decides
        // them.
        for (const char* thumb : {"222", "224"}) {
            CBitmapSlider slider(1076, &window);
            slider.SetShowFocusRect(false);
            slider.LoadThumbBitmap(QString::fromLatin1(thumb));
            slider.LoadChannelBitmap(QStringLiteral("221"));
            slider.SetVerticalAxis(true);
            slider.SetRange(0, 10);
            QCOMPARE(slider.size(), QSize(10, 100));
            // With range 0 to 10 the ends map to 6 and 94 in a 100-pixel channel, so the 10 steps
            // share 88 pixels and leave 6 at each end.
            QCOMPARE(slider.ValueToPixel(0), 6);
            QCOMPARE(slider.ValueToPixel(10), 94);
        }
    }
};

QTEST_MAIN(TestSkinArtwork)
#include "tst_SkinArtwork.moc"
