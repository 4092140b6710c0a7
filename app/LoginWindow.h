#pragma once

class CQUENDRIXDlg;

// Runs the login window modally over the main window; true when the user confirmed it (the
// account is then saved and registered).
bool RunLoginWindow(CQUENDRIXDlg& mainDlg);
