// Test entry point: an application object on the main thread (offscreen platform) and GoogleTest. Tests of the
// widget layers run under the programs' TCatalogApplication; the others under a GUI application without widgets.
#ifdef CATALOG_TEST_WIDGETS
#include "controls/uApplication.h"
using TTestApplication = TCatalogApplication;
#else
#include "platform/uExceptionHandler.h"

#include <QGuiApplication>
using TTestApplication = TGuardedApplication<QGuiApplication>;
#endif

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    TTestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
