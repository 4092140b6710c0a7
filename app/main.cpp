/*
 * Prepares the platform before the QApplication exists, then runs the phone once.
 */
#include "app/CQUENDRIXApp.h"
#include "windows/CExplorer.h"

int main(int argc, char* argv[])
{
    CExplorer::PrepareBeforeApplication();
    CQUENDRIXApp app(argc, argv);
    (void)app.InitInstance();
    return 0;
}
