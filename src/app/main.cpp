// The catalog program: the ordering client's start-up, its main window and its message loop (see uStartUp.h).
#include "app/main/uStartUp.h"

int main(int argc, char **argv)
{
    return RunCatalogProgram(argc, argv);
}
