// The catalog program: prepares the program environment and opens the main window of the ordering client.
#include "controls/uApplication.h"
#include "core/uAppEnv.h"
#include "extensions/uVTGridTemplates.h"
#include "platform/uExceptions.h"

#include <QMainWindow>
#include <cstdio>

int main(int argc, char **argv)
{
    TCatalogApplication app(argc, argv);
    TCatalogApplication::setApplicationName(QStringLiteral("catalog"));
    try {
        InitAppEnv();
    } catch (const Exception &e) {
        std::fprintf(stderr, "catalog: %s\n", e.what());
        return 1;
    }
    InstallGridCellTemplates();
    TCatalogApplication::setApplicationDisplayName(QStringLiteral("Каталог товаров"));
    QMainWindow window;
    window.setObjectName(QStringLiteral("fMain"));
    window.setWindowTitle(QStringLiteral("Каталог товаров"));
    window.resize(1024, 700);
    window.show();
    return TCatalogApplication::exec();
}
