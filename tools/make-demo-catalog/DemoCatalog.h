// Demo and test catalogs: a complete Russian-language catalog database with pictures, its package and a ready
// client data folder, built by make-demo-catalog and by the tests with the same code.
#pragma once

#include "core/uConst.h"

#include <QString>
#include <vector>

struct TDemoCatalogOptions {
    int Products = 1500;
    // Products that get pictures (1 to 3 each); -1 gives most of the first 1500 products pictures.
    int PictureProducts = -1;
    bool WritePictures = true;
    // "cpcatalog.zip" with the catalog, its pictures, logo and icon, and "server.json" for the exchange server (the
    // key, the package's hash, and banners and news as rows of the server's table answers, with the banner pictures
    // under banners/) and "customers.json" (the customers and dealers of the account tasks).
    bool WritePackage = true;
    // DIR/client/: a local database that knows the server address and key.
    bool WriteClient = true;
    // DIR/update/: a newer catalog with its package, for the exchange server to offer (needs WritePackage).
    bool WriteUpdate = true;
    QString ServerAddress = "http://127.0.0.1:8765/";
    QString ServerKey = "demo-key";
    // Catalog constant CatalogSearchSetting: 1 catalog filter, 2 full-text search.
    int SearchSetting = 1;
    bool BannersEnabled = true;

    // A catalog of a few dozen products for tests: no package, no client folder, a few pictures.
    static TDemoCatalogOptions Small();
    // Only the catalog database, of Products products (benchmarks): no pictures, package or client folder.
    static TDemoCatalogOptions DatabaseOnly(int Products);
};

// One catalog constant as the builder writes it.
struct TDemoConstant {
    TCatalogConst Id;
    QString Value;   // the value before enciphering
    bool Enciphered; // stored in the stored-value form; otherwise plain text
};

struct TDemoCatalogInfo {
    QString CatalogFile;
    QString PackageFile;       // empty when no package was written
    QString PackageMd5;        // lower-case hex MD5 of the package
    QString ClientDir;         // empty when no client folder was written
    QString UpdatePackageFile; // DIR/update/cpcatalog.zip; empty when no newer catalog was written
    int Products = 0;
    int Categories = 0;
    int Pictures = 0;
};

// The constants of a catalog built with Options, in ascending id order.
std::vector<TDemoConstant> DemoCatalogConstants(const TDemoCatalogOptions &Options);

// Writes the zip archive PackageFile holding the files of Dir named by their relative paths (Entries).
void WriteDemoPackage(const QString &Dir, const QString &PackageFile, const QStringList &Entries);

// Writes Dir/catalog.sqlite3 and, as Options ask, Dir/images/product/..., Dir/resources/..., Dir/cpcatalog.zip,
// Dir/server.json, Dir/customers.json, Dir/banners/..., Dir/update/... and Dir/client/orders.sqlite3. Raises
// Exception on failure; an existing catalog in Dir is replaced.
TDemoCatalogInfo BuildDemoCatalog(const QString &Dir, const TDemoCatalogOptions &Options);
