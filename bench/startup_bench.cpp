// Start-up of the catalog program on a 1 500-product and a 100 000-product demo catalog: from the start of the program
// body (environment, error handler, hand-over checks, splash and main window, the main window's start-up with its
// catalog window, the splash's second) to the main window shown, and the catalog window build alone. Neither may grow
// with the catalog: the large catalog may take at most 1.5 times the small one.
#include "DemoCatalog.h"
#include "WidgetBenchmarkMain.h"
#include "app/main/uMain.h"
#include "app/main/uStartUp.h"
#include "core/uAppEnv.h"
#include "core/uCipher.h"
#include "core/uConst.h"
#include "core/uCustomer.h"

#include <QApplication>
#include <QTemporaryDir>
#include <map>
#include <memory>

namespace
{

// A data folder with a demo catalog of Products products (no pictures, no package), built once per run; its server
// address leads nowhere, so the update check started by the window ends at once.
const QString &BenchDataFolder(int Products)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> Folders;
    static std::map<int, QString> Paths;
    if (!Paths.count(Products)) {
        auto Dir = std::make_unique<QTemporaryDir>();
        TDemoCatalogOptions Options;
        Options.Products = Products;
        Options.WritePictures = false;
        Options.WritePackage = false;
        Options.WriteClient = false;
        Options.ServerAddress = QStringLiteral("http://127.0.0.1:1/");
        BuildDemoCatalog(Dir->path(), Options);
        Paths[Products] = Dir->path();
        Folders[Products] = std::move(Dir);
    }
    return Paths[Products];
}

// The program body up to the shown main window, then everything freed again.
void BM_StartUpToMainWindow(benchmark::State &State)
{
    const QString &Folder = BenchDataFolder(int(State.range(0)));
    for (auto _ : State) {
        const TProgramStart Start = StartCatalogProgram({QStringLiteral("catalog")}, Folder);
        QCoreApplication::processEvents();
        if (!Start.RunLoop || !fMain || !fMain->CatalogBuilt())
            State.SkipWithError("the main window did not open with its catalog window");
        State.PauseTiming();
        FreeCatalogProgram();
        FreeCustomer();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_StartUpToMainWindow)->Arg(1500)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The catalog window build alone (what the start-up does between the splash's appearance and its second).
void BM_BuildCatalogWindow(benchmark::State &State)
{
    const QString &Folder = BenchDataFolder(int(State.range(0)));
    InitAppEnv(Folder);
    for (auto _ : State) {
        State.PauseTiming();
        auto Main = std::make_unique<TfMain>();
        Main->BuildTopTabs();
        State.ResumeTiming();
        Main->BuildCatalogWindow();
        Main->show();
        QCoreApplication::processEvents();
        State.PauseTiming();
        if (!Main->CatalogBuilt())
            State.SkipWithError("the catalog window was not built");
        Main->FormClose();
        Main.reset();
        FreeCustomer();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_BuildCatalogWindow)->Arg(1500)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
