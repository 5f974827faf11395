// Catalog package installation through a staging folder (see uFreshenSetup.h).
#include "core/uFreshenSetup.h"

#include "core/uAppEnv.h"
#include "core/uCatalogHelpers.h"
#include "core/uCatalogUsers.h"
#include "core/uConst.h"
#include "core/uConstModes.h"
#include "core/uDigest.h"
#include "core/uLocalQuery.h"
#include "core/uNativeSQLLite3.h"
#include "core/uPictureList.h"
#include "core/uResourceStrings.h"
#include "core/uSettingsKeys.h"
#include "platform/uExceptions.h"
#include "platform/uPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace
{

const TResourceString sReplaceFailed("ufreshensetup.sreplacefailed", "Не удалось заменить файл %1: %2");
const TResourceString sNoProducts("ufreshensetup.snoproducts", "в нём нет таблицы товаров");
const TResourceString sCatalogDamaged("ufreshensetup.scatalogdamaged", "Файл каталога в пакете повреждён: ");
const TResourceString sBusy("ufreshensetup.sbusy", "Каталог занят: работа с ним не остановилась вовремя");
const TResourceString sFolderFailed("ufreshensetup.sfolderfailed", "Не удалось создать папку ");
const TResourceString sReadFailed("ufreshensetup.sreadfailed", "Не удалось прочитать пакет каталога ");
const TResourceString sHashDiffers("ufreshensetup.shashdiffers",
                                   "Контрольная сумма пакета каталога не совпадает с проверенной");
const TResourceString sNoCatalog("ufreshensetup.snocatalog", "В пакете нет файла каталога ");
const TResourceString sNotInstalled("ufreshensetup.snotinstalled", "Пакет каталога не установлен: ");
const TResourceString sNotRecorded("ufreshensetup.snotrecorded", "Не удалось запомнить установленный пакет каталога: ");
const TResourceString sNoMainThread("ufreshensetup.snomainthread", "программа завершает работу");

const QString CatalogEntry = QStringLiteral("catalog.sqlite3");
const QString PictureFolder = QStringLiteral("images/product/");

TThreadList<TSetupFreshenThread *> &SetupThreads()
{
    static auto *List = new TThreadList<TSetupFreshenThread *>; // never freed: a thread may end during exit
    return *List;
}

// Moves a file over another in one step; the old file stays until the new one is in place. With Replace false the
// old file is removed first: a move over an existing file makes the file system write the new one out at once, which
// for thousands of pictures costs seconds, and with the catalog's holders stopped nobody sees the gap.
void MoveIntoPlace(const QString &From, const QString &To, bool Replace = true)
{
    if (!Replace)
        ::unlink(QFile::encodeName(To).constData());
    std::error_code Error;
    std::filesystem::rename(QFile::encodeName(From).toStdString(), QFile::encodeName(To).toStdString(), Error);
    if (Error)
        throw EFileError(sReplaceFailed.Text().arg(To, QString::fromLocal8Bit(Error.message().c_str())));
}

// The unpacked catalog must be a database with products before anything is replaced.
void CheckCatalogDatabase(const QString &File)
{
    try {
        TNativeQuerySqlite3 Query(File, TSqliteOpenMode::MustExist);
        if (QueryInteger(Query, "select count(*) from sqlite_master where type='table' and name='products'") != 1)
            throw EFormatError(sNoProducts.Text());
    } catch (const Exception &Error) {
        throw EFormatError(sCatalogDamaged.Text() + Error.Message());
    }
}

// Pictures the package replaced are no longer the ones the verified-picture list vouches for.
void ForgetReplacedPictures(const QStringList &Files)
{
    TCrcMap Map = LoadCrcMap(FilesListCrcFile());
    bool Changed = false;
    for (const QString &File : Files)
        if (File.startsWith(PictureFolder))
            Changed |= Map.remove(File.mid(PictureFolder.size())) > 0;
    if (Changed)
        SaveCrcMap(FilesListCrcFile(), Map);
}

// Moves the unpacked files into the data folder: everything else first, the catalog last, after its holders stopped;
// then, while the holders are still kept out, Recorded runs.
void SwapIn(const QString &Staging, const QStringList &Files, int SwapTimeoutMs, const std::function<void()> &Recorded)
{
    TCatalogSwap Swap(SwapTimeoutMs);
    if (!Swap.Acquired())
        throw Exception(sBusy.Text());
    QSet<QString> Folders;
    for (const QString &File : Files) {
        if (File == CatalogEntry)
            continue;
        const QString Target = DataDir + File;
        const QString Folder = QFileInfo(Target).path();
        if (!Folders.contains(Folder)) {
            if (!QDir().mkpath(Folder))
                throw EFileError(sFolderFailed.Text() + Folder);
            Folders.insert(Folder);
        }
        MoveIntoPlace(Staging + File, Target, false);
    }
    ForgetReplacedPictures(Files);
    // Journal files of the old catalog must never be applied to the new one.
    for (const char *Suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(CatalogDBFile + QLatin1String(Suffix));
    MoveIntoPlace(Staging + CatalogEntry, CatalogDBFile);
    Recorded();
}

// Deletes the package and its verification file, unless the catalog went in without its hash stored: then the package
// stays, and the next start installs it again and stores the hash, instead of a check downloading it anew.
void RemovePackage(const QString &ZipFile, const QString &CrcFile, const TInstallResult &Result)
{
    if (Result.Installed && !Result.Recorded)
        return;
    QFile::remove(ZipFile);
    QFile::remove(CrcFile);
}

} // namespace

TUnzipLimits CatalogPackageLimits()
{
    const auto Megabytes = [](const TSettingKey &Key) { return qint64(ReadSetting(Key)) << 20; };
    const auto Count = [](const TSettingKey &Key) { return qint64(ReadSetting(Key)); };
    TUnzipLimits Limits;
    Limits.MaxTotalBytes = Megabytes(Settings::PackageMaxTotalMb);
    Limits.MaxEntries = Count(Settings::PackageMaxEntries);
    Limits.FolderLimits = {{QStringLiteral("images/"), Count(Settings::PackageMaxPictures)},
                           {QStringLiteral("resources/"), Count(Settings::PackageMaxResources)},
                           {QString(), Count(Settings::PackageMaxOtherFiles)}};
    Limits.DiskReserveBytes = UpdateDiskReserve();
    Limits.CopiedEntry = CatalogEntry;
    const qint64 Picture = Megabytes(Settings::PackageMaxPictureMb);
    const qint64 Catalog = Megabytes(Settings::PackageMaxCatalogMb);
    const qint64 Other = Megabytes(Settings::PackageMaxFileMb);
    Limits.MaxEntryBytes = [Picture, Catalog, Other](const QString &Path) {
        return Path == CatalogEntry ? Catalog : Path.startsWith(QLatin1String("images/")) ? Picture : Other;
    };
    return Limits;
}

qint64 UpdateDiskReserve()
{
    return qint64(ReadSetting(Settings::PackageDiskReserveMb)) << 20;
}

QString CatalogStagingDir()
{
    return TempDir + QStringLiteral("cpcatalog.staging/");
}

bool IsCatalogPackagePath(const QString &RelativePath)
{
    return RelativePath == CatalogEntry || RelativePath.startsWith(QLatin1String("images/")) ||
           RelativePath.startsWith(QLatin1String("resources/"));
}

TInstallResult InstallCatalogPackageFile(const QString &ZipFile, const QString &CrcFile, const TInstallOptions &Options)
{
    TInstallResult Result;
    const QString Staging = CatalogStagingDir();
    try {
        Result.Hash = FileMd5(ZipFile);
        if (Result.Hash.isEmpty())
            throw EFileError(sReadFailed.Text() + ZipFile);
        if (!SameHash(ReadFirstLine(CrcFile), Result.Hash))
            throw EFormatError(sHashDiffers.Text());
        QDir(Staging).removeRecursively();
        const QStringList Files = UnzipPackage(ZipFile, Staging, IsCatalogPackagePath, Options.Limits);
        if (!Files.contains(CatalogEntry))
            throw EFormatError(sNoCatalog.Text() + CatalogEntry);
        CheckCatalogDatabase(Staging + CatalogEntry);
        if (Options.FullText) {
            try {
                BuildFullTextIndex(Staging + CatalogEntry);
            } catch (const Exception &Error) {
                DebugOutput(Error.Message());
            }
        }
        SwapIn(Staging, Files, Options.SwapTimeoutMs, [&] {
            Result.Installed = true;
            try {
                if (Options.RecordHash)
                    Options.RecordHash(Result.Hash);
                Result.Recorded = true;
            } catch (const Exception &Error) {
                // The catalog is in place; its package stays so that the hash can be stored later.
                Result.ErrorText = sNotRecorded.Text() + Error.Message();
            }
        });
    } catch (const std::exception &Error) {
        Result.ErrorText = sNotInstalled.Text() + QString::fromUtf8(Error.what());
    }
    QDir(Staging).removeRecursively();
    return Result;
}

bool InstallPendingCatalogPackage()
{
    const QString Package = CatalogPackageFile();
    const QString Crc = CatalogCrcFile();
    if (!QFileInfo::exists(Package) || !QFileInfo::exists(Crc))
        return false;
    TInstallOptions Options;
    Options.Limits = CatalogPackageLimits();
    Options.RecordHash = [](const QString &Hash) { AppConst->SetCatalogHash(Hash); };
    const TInstallResult Result = InstallCatalogPackageFile(Package, Crc, Options);
    RemovePackage(Package, Crc, Result);
    if (!Result.ErrorText.isEmpty())
        SetUpdateErrorText(Result.ErrorText);
    return Result.Installed;
}

TSetupFreshenThread *TSetupFreshenThread::Create(const QString &ZipFile, TUpdateNotifyEvent OnNotify)
{
    return Started(std::unique_ptr<TSetupFreshenThread>(new TSetupFreshenThread(ZipFile, std::move(OnNotify))));
}

TSetupFreshenThread::TSetupFreshenThread(const QString &ZipFile, TUpdateNotifyEvent OnNotify)
    : FZipFile(ZipFile), FOnNotify(std::move(OnNotify))
{
    FOptions.FullText = AppConst->SearchMode() == smFullText;
    FOptions.Limits = CatalogPackageLimits();
    SetFreeOnTerminate(true);
    SetupThreads().Add(this);
}

TSetupFreshenThread::~TSetupFreshenThread()
{
    Terminate();
    WaitFor();
    SetupThreads().Remove(this);
}

void TSetupFreshenThread::Execute()
{
    Report(ucInstallStarted);
    TInstallOptions Options = FOptions;
    // The local constants belong to the main thread: the hash is stored there, while this thread waits in the step
    // that made the catalog current.
    Options.RecordHash = [this](const QString &Hash) {
        QString Error;
        const bool Ran = Synchronize([&Hash, &Error] {
            try {
                AppConst->SetCatalogHash(Hash);
            } catch (const Exception &Failure) {
                Error = Failure.Message();
            }
        });
        if (!Ran)
            throw Exception(sNoMainThread.Text());
        if (!Error.isEmpty())
            throw Exception(Error);
    };
    const TInstallResult Result = InstallCatalogPackageFile(FZipFile, CatalogCrcFile(), Options);
    RemovePackage(FZipFile, CatalogCrcFile(), Result);
    Synchronize([&Result] { SetUpdateErrorText(Result.ErrorText); });
    Report(ucInstallFinished);
    Report(Result.Recorded ? ucIdle : ucFailed);
}

void TSetupFreshenThread::Report(int Code)
{
    FState = Code;
    Synchronize([this, Code] {
        if (FOnNotify)
            FOnNotify(Code, 0, 0);
    });
}

bool StartCatalogInstall(const QString &ZipFile, TUpdateNotifyEvent OnNotify)
{
    // Without a package there is nothing to install: a check that began before an installation may announce the
    // package that installation has since taken away.
    if (IsCatalogInstallRunning() || !QFileInfo::exists(ZipFile))
        return false;
    SetUpdateErrorText(QString());
    TSetupFreshenThread::Create(ZipFile, std::move(OnNotify));
    return true;
}

bool IsCatalogInstallRunning()
{
    return SetupThreads().Count() > 0;
}
