#include "app/CQUENDRIXApp.h"

int main(int argc, char* argv[])
{
    CQUENDRIXApp app(argc, argv);
    (void)app.InitInstance();
    return 0;
}
