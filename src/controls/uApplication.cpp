// The programs' application object (see uApplication.h).
#include "controls/uApplication.h"

TCatalogApplication::TCatalogApplication(int &argc, char **argv) : TGuardedApplication<QApplication>(argc, argv) {}
