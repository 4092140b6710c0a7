#pragma once

#include <QDialog>

class CExplorer;

// The feedback window: an ordinary captioned dialog holding one browser, which loads the
// feedback page each time the window opens. Run it modally over the main window and let it go
// afterwards; the browser goes with it.
class CFrame : public QDialog
{
public:
    explicit CFrame(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    CExplorer* m_explorer = nullptr;
};
