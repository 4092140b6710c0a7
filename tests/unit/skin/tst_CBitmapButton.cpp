/*
 * Qt Test cases for bitmap lookup and CBitmapButton's AutoLoad. Lookup ignores case. AutoLoad
 * sizes the button to its released image and paints the pressed image while the button is down,
 * keeps showing the released image when no pressed image exists, and returns false without
 * resizing when no released image exists. The button still behaves as a push button for Space and
 * for Return as a default button.
 */
#include "skin/CBitmapButton.h"
#include "skin/LoadBitmapResource.h"

#include <QDialog>
#include <QSignalSpy>
#include <QTest>

namespace {

QRgb centreOf(QWidget& widget)
{
    // Alpha is masked off so the colour compares against plain 0xRRGGBB values.
    return widget.grab().toImage().pixel(widget.width() / 2, widget.height() / 2) & 0xFFFFFF;
}

} // namespace

class TestCBitmapButton : public QObject
{
    Q_OBJECT

private slots:
    void lookupIgnoresCase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("number") << "77" << QSize(40, 30);
        QTest::newRow("capitals") << "CMDTESTU" << QSize(33, 32);
        QTest::newRow("mixed case") << "cmdTestU" << QSize(33, 32);
        // Unknown and empty names give a null image, compared as an invalid QSize.
        QTest::newRow("missing") << "cmdtestX" << QSize();
        QTest::newRow("empty") << "" << QSize();
    }

    void lookupIgnoresCase()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        const QImage image = LoadBitmapResource(name);
        QCOMPARE(image.isNull() ? QSize() : image.size(), size);
    }

    void autoLoadSizesToReleasedImageAndShowsPressedOne()
    {
        QDialog dialog;
        CBitmapButton button(QStringLiteral("cmdtest"), &dialog);
        // The odd starting size shows that AutoLoad itself resizes the button.
        button.resize(5, 5);
        QVERIFY(button.AutoLoad());
        QCOMPARE(button.size(), QSize(33, 32));
        QCOMPARE(centreOf(button), 0xFF0000u);
        button.setDown(true);
        QCOMPARE(centreOf(button), 0x00FF00u);
    }

    void withoutPressedImageShowsReleasedOne()
    {
        QDialog dialog;
        CBitmapButton button(QStringLiteral("CmdOnlyUp"), &dialog);
        QVERIFY(button.AutoLoad());
        QCOMPARE(button.size(), QSize(40, 21));
        button.setDown(true);
        QCOMPARE(centreOf(button), 0xFFFF00u);
    }

    void withoutReleasedImageReportsFailure()
    {
        QDialog dialog;
        CBitmapButton button(QStringLiteral("cmdnothing"), &dialog);
        button.resize(20, 10);
        QVERIFY(!button.AutoLoad());
        // A failed load leaves the earlier 20 x 10 size.
        QCOMPARE(button.size(), QSize(20, 10));
    }

    void behavesAsPushButtonForKeys()
    {
        QDialog dialog;
        CBitmapButton button(QStringLiteral("cmdtest"), &dialog);
        QVERIFY(button.AutoLoad());
        QSignalSpy clicks(&button, &QAbstractButton::clicked);
        QTest::keyClick(&button, Qt::Key_Space);
        QCOMPARE(clicks.size(), 1);
        // Return on a shown dialog clicks its default button, a QDialog behaviour, giving the
        // second click.
        button.setDefault(true);
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Return);
        QCOMPARE(clicks.size(), 2);
    }
};

QTEST_MAIN(TestCBitmapButton)
#include "tst_CBitmapButton.moc"
