#pragma once

#include <QLabel>

// A text drawn straight over the parent's background: the label paints no background of its
// own, and each text change has the parent repaint the area under it at once, so no trace of
// the old text remains.
class CKorvelLabel : public QLabel
{
public:
    explicit CKorvelLabel(QWidget* parent);
    CKorvelLabel(const QString& text, QWidget* parent);

    // Hides QLabel::setText, which is not virtual: callers hold a CKorvelLabel.
    void setText(const QString& text);
};
