/*
 * Tests the dialog-unit conversion and the two fonts the skin uses. DuRect converts x and width by
 * 6/4 and y and height by 13/8, rounding halves away from zero the way MulDiv does. The font
 * checks ask the real font system what it picked, so they depend on the faces installed.
 */
#include "skin/DialogFont.h"
#include "skin/DialogUnits.h"
#include "skin/VerdanaFont.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QTest>

class TestDialogUnitsAndFont : public QObject
{
    Q_OBJECT

private slots:
    void rectsRoundLikeMulDiv_data()
    {
        QTest::addColumn<QRect>("units");
        QTest::addColumn<QRect>("pixels");
        // The main window: half a unit over its 301 x 500 bitmap each way.
        QTest::newRow("main window") << QRect(0, 0, 201, 308) << QRect(0, 0, 302, 501);
        // Halves round up: 167 * 6 / 4 = 250.5, 12 * 13 / 8 = 19.5.
        QTest::newRow("halves") << QRect(67, 39, 167, 12) << QRect(101, 63, 251, 20);
        // 1 * 6 / 4 = 1.5 rounds to 2 and 1 * 13 / 8 = 1.625 to 2; 2 * 6 / 4 = 3 exactly and 2 *
        // 13 / 8 = 3.25 to 3.
        QTest::newRow("quarters") << QRect(1, 1, 2, 2) << QRect(2, 2, 3, 3);
        // Negatives round away from zero: -1 * 6 / 4 = -1.5 gives -2, -3 * 13 / 8 = -4.875 gives
        // -5.
        QTest::newRow("negative") << QRect(-1, -3, 0, 0) << QRect(-2, -5, 0, 0);
    }

    void rectsRoundLikeMulDiv()
    {
        QFETCH(QRect, units);
        QFETCH(QRect, pixels);
        // Each of the four values is converted on its own; width is not derived from a converted
        // right edge.
        QCOMPARE(DuRect(units.x(), units.y(), units.width(), units.height()), pixels);
    }

    void verdanaFallsBackToMetricCompatibleFace()
    {
        // The size is in pixels and the second argument asks for bold.
        const QFont font = VerdanaFont(16, true);
        const QFontInfo info(font);
        QVERIFY2(info.family() == QLatin1String("Verdana") ||
                     info.family() == QLatin1String("DejaVu Sans"),
                 qPrintable(info.family()));
        // Whichever face is chosen, the pixel size and weight must match what was asked.
        QCOMPARE(info.pixelSize(), 16);
        QVERIFY(info.bold());
    }

    // The longest label of the login window still fits its 54-pixel box.
    void dialogFontKeepsLabelsInTheirBoxes()
    {
        const QFontMetrics metrics(DialogFont());
        // The failure message names the face actually used, since the width depends on which one
        // the system found.
        QVERIFY2(metrics.horizontalAdvance(QStringLiteral("USERNAME")) <= 54,
                 qPrintable(QFontInfo(DialogFont()).family()));
        QVERIFY(metrics.height() <= 13);
    }
};

QTEST_MAIN(TestDialogUnitsAndFont)
#include "tst_DialogUnitsAndFont.moc"
