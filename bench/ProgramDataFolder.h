// The data folder of the benchmarks that start the whole catalog program on a demo catalog. Small catalogs are built
// into a temporary folder per run; a catalog of LargeCatalogProducts or more is built once into a cache folder (about
// 2.5 minutes and 0.9 GB for a million products) and each run gets a fresh data folder beside it that shares the
// cached catalog file, so that nothing one run leaves behind (settings, the local database) reaches the next.
#pragma once

#include "DemoCatalog.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QTextStream>
#include <map>
#include <memory>
#include <unistd.h>

// From this size on, a catalog is kept in the cache folder between runs.
constexpr int LargeCatalogProducts = 1000000;

// The benchmarks' demo catalog options: the catalog only, with a server address that leads nowhere, so that the
// update check started by the window ends at once.
inline TDemoCatalogOptions ProgramCatalogOptions(int Products)
{
    TDemoCatalogOptions Options;
    Options.Products = Products;
    Options.WritePictures = false;
    Options.WritePackage = false;
    Options.WriteClient = false;
    Options.ServerAddress = QStringLiteral("http://127.0.0.1:1/");
    return Options;
}

// The cache folder of the large catalogs: $CATALOG_BENCH_CACHE, else "catalog-bench" in the user's cache folder.
inline QString BenchCacheFolder()
{
    const QString Named = qEnvironmentVariable("CATALOG_BENCH_CACHE");
    if (!Named.isEmpty())
        return Named;
    QString Base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (Base.isEmpty())
        Base = QDir::homePath() + QStringLiteral("/.cache");
    return Base + QStringLiteral("/catalog-bench");
}

// The cached catalog of Products products, built on first use (a folder without its "complete" mark, left by a build
// that was cut short, is built again). Empty, with Why set, when it can be neither found nor built; building can be
// refused with CATALOG_BENCH_NO_BUILD=1, so that a run without the time for it skips the large cases.
inline QString CachedCatalogFolder(int Products, QString &Why)
{
    const QString Folder = BenchCacheFolder() + QStringLiteral("/demo-%1").arg(Products);
    const QString Mark = Folder + QStringLiteral("/complete");
    if (QFile::exists(Mark))
        return Folder;
    if (qEnvironmentVariable("CATALOG_BENCH_NO_BUILD") == QStringLiteral("1")) {
        Why = QStringLiteral("no cached %1-product catalog in %2 (CATALOG_BENCH_NO_BUILD=1)").arg(Products).arg(Folder);
        return QString();
    }
    QTextStream(stderr) << "building the " << Products << "-product demo catalog once into " << Folder << " ...\n";
    QDir(Folder).removeRecursively();
    if (!QDir().mkpath(Folder)) {
        Why = QStringLiteral("cannot create the cache folder %1").arg(Folder);
        return QString();
    }
    try {
        BuildDemoCatalog(Folder, ProgramCatalogOptions(Products));
    } catch (...) {
        Why = QStringLiteral("the %1-product demo catalog could not be built in %2").arg(Products).arg(Folder);
        return QString();
    }
    QFile Complete(Mark);
    Complete.open(QIODevice::WriteOnly);
    return Folder;
}

// A fresh data folder sharing the cached catalog: a hard link when the file system allows one, else a copy.
inline std::unique_ptr<QTemporaryDir> RunFolderBeside(const QString &Cached)
{
    auto Dir = std::make_unique<QTemporaryDir>(Cached + QStringLiteral("/../run-XXXXXX"));
    if (!Dir->isValid())
        return nullptr;
    const QString From = Cached + QStringLiteral("/catalog.sqlite3");
    const QString To = Dir->filePath(QStringLiteral("catalog.sqlite3"));
    if (::link(QFile::encodeName(From).constData(), QFile::encodeName(To).constData()) != 0 && !QFile::copy(From, To))
        return nullptr;
    return Dir;
}

// A data folder with a demo catalog of Products products (no pictures, no package), made once per run. Empty, with
// Why set, when a large catalog is neither cached nor can be built.
inline QString ProgramDataFolder(int Products, QString &Why)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> Folders;
    static std::map<int, QString> Paths;
    if (!Paths.count(Products)) {
        std::unique_ptr<QTemporaryDir> Dir;
        if (Products >= LargeCatalogProducts) {
            const QString Cached = CachedCatalogFolder(Products, Why);
            if (Cached.isEmpty())
                return QString();
            Dir = RunFolderBeside(Cached);
            if (!Dir) {
                Why = QStringLiteral("no run folder beside the cached catalog in %1").arg(Cached);
                return QString();
            }
        } else {
            Dir = std::make_unique<QTemporaryDir>();
            BuildDemoCatalog(Dir->path(), ProgramCatalogOptions(Products));
        }
        Paths[Products] = Dir->path();
        Folders[Products] = std::move(Dir);
    }
    return Paths[Products];
}

inline const QString &ProgramDataFolder(int Products)
{
    static std::map<int, QString> Paths;
    QString Why;
    return Paths[Products] = ProgramDataFolder(Products, Why);
}
