// The programs' application object: a widget application whose event loop hands every exception to the one
// exception handler hook (platform/uExceptionHandler.h), and whose workers may call into the main thread.
#pragma once

#include "platform/uExceptionHandler.h"

#include <QApplication>

class TCatalogApplication : public TGuardedApplication<QApplication>
{
    Q_OBJECT

public:
    TCatalogApplication(int &argc, char **argv);
    // Stops the grid loads still running, so no loading thread reads a database once the program ends.
    ~TCatalogApplication() override;
};
