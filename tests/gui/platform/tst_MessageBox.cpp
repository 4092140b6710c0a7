/*
 * Checks ShowMessage and AskYesNo in two ways: with real QMessageBox windows, and through
 * ScopedMessageBoxResponder. realBoxes queues a zero-delay timer before the blocking call. The
 * timer fires inside the box's own event loop, records its caption, text and icon, and clicks the
 * button named in the data row, which closes the box. The responder test shows that an inner
 * responder hides an outer one until its scope ends, and that no window opens meanwhile.
 */
#include "platform/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

// The real boxes are closed by a timer that inspects them the way a user would see them.
class tst_MessageBox : public QObject
{
    Q_OBJECT

private slots:
    // Every box in realBoxes is expected to carry this display name as its caption.
    void initTestCase() { QGuiApplication::setApplicationDisplayName("QUENDRIX"); }

    void realBoxes_data()
    {
        QTest::addColumn<bool>("yesNo");
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("expectedIcon");
        QTest::addColumn<bool>("expectedAnswer");
        QTest::newRow("ok box warns") << false << "OK" << int(QMessageBox::Warning) << false;
        // Button texts include the mnemonic ampersand, as QAbstractButton::text reports them.
        QTest::newRow("yes") << true << "&Yes" << int(QMessageBox::Question) << true;
        QTest::newRow("no") << true << "&No" << int(QMessageBox::Question) << false;
    }

    void realBoxes()
    {
        QFETCH(bool, yesNo);
        QFETCH(QString, press);
        QFETCH(int, expectedIcon);
        QFETCH(bool, expectedAnswer);

        QWidget owner;
        owner.show();
        QString seenCaption, seenText;
        int seenIcon = -1;
        // Fires inside the modal box's event loop. If no button text matches, the box stays open.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            seenCaption = box->windowTitle();
            seenText = box->text();
            seenIcon = box->icon();
            for (QAbstractButton* button : box->buttons())
                if (button->text() == press)
                    button->click();
        });

        const QString text = "Sound Card Not Detected ";
        bool answer = false;
        if (yesNo)
            answer = AskYesNo(&owner, text);
        else
            ShowMessage(&owner, text);

        QCOMPARE(seenCaption, QString("QUENDRIX"));
        QCOMPARE(seenText, text);
        QCOMPARE(seenIcon, expectedIcon);
        QCOMPARE(answer, expectedAnswer);
    }

    void responderAnswersInsteadOfABoxAndNestedScopesRestore()
    {
        QStringList seen;
        // Answers Yes to YesNo boxes and Ok otherwise, recording each text it was asked.
        ScopedMessageBoxResponder outer([&](const QString& text, MessageBoxKind kind) {
            seen << "outer:" + text;
            return kind == MessageBoxKind::YesNo ? MessageBoxAnswer::Yes : MessageBoxAnswer::Ok;
        });
        {
            ScopedMessageBoxResponder inner([&](const QString& text, MessageBoxKind) {
                seen << "inner:" + text;
                return MessageBoxAnswer::No;
            });
            // The inner responder answers No, so AskYesNo returns false.
            QVERIFY(!AskYesNo(nullptr, "Incoming call want to attend"));
        }
        // With the inner scope gone, the outer responder is back and answers Yes.
        QVERIFY(AskYesNo(nullptr, "Incoming call want to attend"));
        ShowMessage(nullptr, "No Last call");
        QCOMPARE(seen, QStringList({"inner:Incoming call want to attend",
                                    "outer:Incoming call want to attend", "outer:No Last call"}));
    }
};

QTEST_MAIN(tst_MessageBox)
#include "tst_MessageBox.moc"
