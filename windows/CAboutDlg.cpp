/*
 * Builds the fixed-size About dialog by hand: an icon, two top-left-aligned labels and a default
 * OK button. All of them are placed through DuPoint, DuRect and DuSize.
 */
#include "windows/CAboutDlg.h"

#include "skin/DialogFont.h"
#include "skin/DialogUnits.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace {

QLabel* addText(QWidget* parent, const QString& name, const QString& text, QRect placeDu)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // addText takes its rectangle in the same units as the other DuRect calls.
    label->setGeometry(DuRect(placeDu.x(), placeDu.y(), placeDu.width(), placeDu.height()));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("About QUENDRIX"));
    setFont(DialogFont());
    setFixedSize(DuSize(235, 55));

    // An icon picture takes the icon's own size, 32 x 32.
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("icon128"));
    icon->setPixmap(QIcon(QStringLiteral(":/icons/128-32.png")).pixmap(32, 32));
    // Only the position goes through DuPoint; the size stays in pixels to match the 32 x 32
    // pixmap.
    icon->setGeometry(QRect(DuPoint(11, 17), QSize(32, 32)));
    addText(this, QStringLiteral("version"), QStringLiteral("KORVELQUENDRIX IAX Version 1.0"),
            {40, 10, 119, 8});
    addText(this, QStringLiteral("notice"), QStringLiteral("Copyright (C) KORVEL"),
            {40, 25, 119, 8});

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("IDOK"));
    ok->setGeometry(DuRect(178, 7, 50, 16));
    // OK is the default button and has focus, so Enter closes the dialog; Escape closes it through
    // QDialog's reject.
    ok->setDefault(true);
    ok->setFocus();
    connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
}
