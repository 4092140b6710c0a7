#pragma once

#include <QDialog>

// The About box: the program's icon, name and version, and its notice. OK and Escape close it.
class CAboutDlg : public QDialog
{
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
