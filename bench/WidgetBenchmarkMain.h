// The main function of benchmarks that draw widgets: the programs' application object on the offscreen platform
// (unless the environment names another), then Google Benchmark. The application object stops the grid loads and
// other workers still running before it goes, so none of them outlives what the program shuts down.
#pragma once

#include "controls/uApplication.h"

#include <benchmark/benchmark.h>

inline int RunWidgetBenchmarks(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    TCatalogApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
