#pragma once

#include <QColor>
#include <QLineEdit>
#include <QPalette>

// A line edit in text and background colours that its owner chooses. Until the owner sets
// them, the style's colours apply.
class CKorvelEdit : public QLineEdit
{
public:
    explicit CKorvelEdit(QWidget* parent);

    void SetEditBackColour(const QColor& colour);
    void SetEditTextColour(const QColor& colour);

    [[nodiscard]] QColor EditBackColour() const { return m_crBack; }
    [[nodiscard]] QColor EditTextColour() const { return m_crText; }

private:
    void setPaletteColour(QPalette::ColorRole role, const QColor& colour);

    QColor m_crText;
    QColor m_crBack;
};
