// The main function of benchmarks without widgets: a core application object (for Qt's event and file classes),
// then Google Benchmark.
#pragma once

#include <QCoreApplication>
#include <benchmark/benchmark.h>

inline int RunCoreBenchmarks(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
