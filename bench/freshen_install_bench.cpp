// Benchmark of the catalog package installation over the package of a 100 000-product demo catalog: checking the
// package's MD5, unpacking it into the staging folder with every entry checked, checking the catalog, building the
// full-text table and moving the files into place, against the unzip command plus the hand-written full-text build
// over the same files.
#include "DemoCatalog.h"
#include "core/uAppEnv.h"
#include "core/uDigest.h"
#include "core/uFreshen.h"
#include "core/uFreshenSetup.h"
#include "core/uSqliteHandle.h"
#include "platform/uFileSave.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>

namespace
{

constexpr int CatalogProducts = 100000;

struct TPackage {
    QString ZipFile;
    QString Md5;
    QString BaselineDir;
};

// The demo catalog and its package are built once for the whole run; the data folder is the installation's.
const TPackage &Package()
{
    static QTemporaryDir Dir;
    static const TPackage Result = [] {
        const QString App = Dir.filePath("app");
        QDir().mkpath(App);
        InitAppEnv(App);
        TDemoCatalogOptions Options;
        Options.Products = CatalogProducts;
        Options.WriteClient = false;
        Options.WriteUpdate = false;
        Options.BannersEnabled = false;
        const TDemoCatalogInfo Info = BuildDemoCatalog(Dir.filePath("source"), Options);
        return TPackage{Info.PackageFile, Info.PackageMd5, Dir.filePath("baseline")};
    }();
    return Result;
}

void RawExec(const QString &File, const char *Sql)
{
    sqlite3 *Opened = nullptr;
    sqlite3_open(QFile::encodeName(File).constData(), &Opened);
    const TSqliteConnection Db(Opened);
    char *Error = nullptr;
    if (sqlite3_exec(Db, Sql, nullptr, nullptr, &Error) != SQLITE_OK) {
        std::fprintf(stderr, "freshen_install_bench: %s\n", Error);
        sqlite3_free(Error);
        std::abort();
    }
}

void BM_InstallCatalogPackage(benchmark::State &State)
{
    const TPackage &P = Package();
    TInstallOptions Options;
    Options.FullText = true;
    for (auto _ : State) {
        State.PauseTiming();
        QFile::remove(CatalogPackageFile());
        QFile::copy(P.ZipFile, CatalogPackageFile());
        WriteFileAtomically(CatalogCrcFile(), P.Md5.toUtf8() + '\n');
        State.ResumeTiming();
        const TInstallResult Result = InstallCatalogPackageFile(CatalogPackageFile(), CatalogCrcFile(), Options);
        if (!Result.Installed) {
            State.SkipWithError(Result.ErrorText.toUtf8().constData());
            break;
        }
    }
    State.counters["package_MB"] = double(QFileInfo(P.ZipFile).size()) / (1 << 20);
}

void BM_UnzipAndFullTextBaseline(benchmark::State &State)
{
    const TPackage &P = Package();
    for (auto _ : State) {
        State.PauseTiming();
        QDir(P.BaselineDir).removeRecursively();
        State.ResumeTiming();
        if (QProcess::execute("unzip", {"-q", "-o", P.ZipFile, "-d", P.BaselineDir}) != 0) {
            State.SkipWithError("unzip failed");
            break;
        }
        RawExec(P.BaselineDir + "/catalog.sqlite3",
                "BEGIN; CREATE VIRTUAL TABLE products_fts5 USING FTS5 (fnumber,fname,fatt_str1,fatt_str2,fatt_str3);"
                "INSERT INTO products_fts5 (rowid,fnumber,fname,fatt_str1,fatt_str2,fatt_str3) SELECT _id,fnumber,"
                "fname,fatt_str1,fatt_str2,fatt_str3 FROM products; COMMIT");
    }
}

BENCHMARK(BM_InstallCatalogPackage)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_UnzipAndFullTextBaseline)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // The demo pictures are drawn without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
