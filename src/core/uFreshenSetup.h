// Catalog package installation: a verified "cpcatalog.zip" is unpacked into a staging folder, checked, given its
// full-text table when asked, and only then moved over the data folder's catalog and pictures; at start-up
// (InstallPendingCatalogPackage) or while the program runs, on a thread of its own (TSetupFreshenThread).
#pragma once

#include "core/uFreshen.h"
#include "core/uPackageUnzip.h"
#include "platform/uThread.h"

#include <QString>
#include <functional>

// What one installation did.
struct TInstallResult {
    bool Installed = false;
    bool Recorded = false; // RecordHash stored the hash
    QString Hash;          // the package's MD5 (lower-case), also when the installation failed later
    QString ErrorText;     // why it failed, or why the hash was not recorded
};

// How one installation runs.
struct TInstallOptions {
    bool FullText = false;     // build the full-text table in the new catalog (search mode 2); a failure is ignored
    int SwapTimeoutMs = 10000; // longest wait for the catalog's holders to stop before the files are replaced
    TUnzipLimits Limits;       // the start-up installation and the thread use CatalogPackageLimits()
    // Stores the package's hash as the installed one. It runs in the step that makes the new catalog current, at once
    // after the catalog has moved into place and before anything else happens, so that no moment exists where the
    // new catalog is current and its package gone while the old hash is still stored. An Exception it raises leaves
    // the catalog installed but not recorded (ErrorText tells why).
    std::function<void(const QString &Hash)> RecordHash;
};

// The limits a catalog package is unpacked within, each a key of the settings file's section "config" in megabytes
// (default): "package/maxpicturemb" (64) for each file under "images/", "package/maxcatalogmb" (4096) for the
// catalog database, "package/maxfilemb" (64) for every other file, "package/maxtotalmb" (8192) for the whole
// package, and "package/diskreservemb" (256) for the room left on the disk after unpacking, where the catalog
// database counts twice (its full-text table and journal need about as much again); and in numbers of entries:
// "package/maxentries" (350000) of every kind, "package/maxpictures" (300000) files under "images/",
// "package/maxresources" (10000) under "resources/" and "package/maxotherfiles" (100) other files taken.
TUnzipLimits CatalogPackageLimits();
// The room an update leaves free on the disk: "package/diskreservemb" (256 MB by default); the picture update keeps it
// too.
qint64 UpdateDiskReserve();

// The package's own folder within the temp folder, where it is unpacked before the files move into place.
QString CatalogStagingDir();
// True for the files a catalog package may bring into the data folder: "catalog.sqlite3" and what lies under
// "images/" and "resources/"; every other entry is left out.
bool IsCatalogPackagePath(const QString &RelativePath);

// Installs ZipFile when its MD5 equals the first line of CrcFile: unpack into CatalogStagingDir(), require a readable
// catalog database among the files, build the full-text table when asked, stop the catalog's holders (TCatalogSwap)
// and move every file into the data folder, the catalog last, then record the hash (Options.RecordHash). Pictures it
// replaces lose their entries in "fileslist.crc". Any failure before the move leaves the installed catalog and
// pictures untouched. Never deletes the package: callers do that once the hash is recorded, so that a program ended
// on the way finds the package again at its next start instead of downloading it anew. Never throws.
TInstallResult InstallCatalogPackageFile(const QString &ZipFile, const QString &CrcFile,
                                         const TInstallOptions &Options = {});

// Start-up: when "cpcatalog.zip" and "cpcatalog.crc" both wait in the temp folder, installs the package when its MD5
// matches the .crc file's first line, storing that MD5 as the installed catalog hash as the catalog becomes current,
// and then deletes both files - in every case but one: a catalog installed whose hash could not be stored keeps its
// package for the next start. A package without its .crc file stays for the next check to resume. True when a
// package was installed; UpdateErrorText() tells why one was not.
bool InstallPendingCatalogPackage();

// The installation while the program runs: reports 5 (started), installs (with the full-text table in search mode 2),
// storing the package's MD5 as the installed catalog hash (on the main thread) as the new catalog becomes current,
// deletes the package and its .crc file (kept when the hash could not be stored, as at start-up), and reports 7
// (finished) and then 0, or -1 in place of 0 after a failure (UpdateErrorText() tells why). Every report runs
// synchronously on the main thread. Frees itself when it ends.
class TSetupFreshenThread : public TThread
{
public:
    // Builds the thread for ZipFile on the main thread and starts it.
    static TSetupFreshenThread *Create(const QString &ZipFile, TUpdateNotifyEvent OnNotify);
    ~TSetupFreshenThread() override;

    const QString &ZipFile() const { return FZipFile; }
    int State() const { return FState; }
    TInstallOptions &Options() { return FOptions; }

protected:
    void Execute() override;

private:
    TSetupFreshenThread(const QString &ZipFile, TUpdateNotifyEvent OnNotify);
    void Report(int Code);

    QString FZipFile;
    TUpdateNotifyEvent FOnNotify;
    int FState = 0;
    TInstallOptions FOptions;
};

// Creates and starts the installation thread for ZipFile unless one runs or ZipFile is missing; false then.
bool StartCatalogInstall(const QString &ZipFile, TUpdateNotifyEvent OnNotify);
// True while an installation thread exists.
bool IsCatalogInstallRunning();
