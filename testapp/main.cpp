// panneau-demo: the test window, run until it is closed.

#include <panneau/application.h>
#include "testform.h"

#include <QApplication>

using namespace Panneau;

int main(int argc, char** argv)
{
    QApplication qtApplication(argc, argv);
    TApplication application;
    try {
        Application->Initialize();
        Application->CreateForm(frmTest);
    } catch (const std::exception& error) {
        return Application->ReportStartupFailure(error);
    }
    return Application->Run();
}
