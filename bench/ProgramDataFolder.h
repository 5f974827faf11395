// The data folder of the benchmarks that start the whole catalog program on a demo catalog.
#pragma once

#include "DemoCatalog.h"

#include <QString>
#include <QTemporaryDir>
#include <map>
#include <memory>

// A data folder with a demo catalog of Products products (no pictures, no package), built once per run; its server
// address leads nowhere, so the update check started by the window ends at once.
inline const QString &ProgramDataFolder(int Products)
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
