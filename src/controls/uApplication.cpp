// The programs' application object (see uApplication.h).
#include "controls/uApplication.h"

#include "controls/uFormTranslation.h"
#include "controls/uVTGridDataThread.h"

TCatalogApplication::TCatalogApplication(int &argc, char **argv) : TGuardedApplication<QApplication>(argc, argv)
{
    InstallFormTranslation(this);
}

TCatalogApplication::~TCatalogApplication()
{
    TVTGridDataThread::StopAll();
}
