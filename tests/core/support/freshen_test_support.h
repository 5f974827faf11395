// Helpers of the update service tests: zip archives made to order (also hostile ones), demo catalog packages, a
// recorder of update notifications and a fixture with a fresh data folder and the exchange server.
#pragma once

#include "DemoCatalog.h"
#include "ExchangeServer.h"
#include "TestFiles.h"
#include "core/uAppEnv.h"
#include "core/uConst.h"
#include "core/uDigest.h"
#include "core/uFreshen.h"
#include "core/uFreshenSetup.h"
#include "core/uImagesUpdate.h"
#include "platform/uThread.h"

#include <QTemporaryDir>
#include <array>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <zip.h>

namespace freshentest
{

struct TZipItem {
    std::string Name;
    std::string Data;
    bool Link = false;   // stored as a Unix symbolic link whose target is Data
    bool Stored = false; // not compressed
};

// Writes a zip archive with the items in order; false when libzip refused.
inline bool WriteZip(const QString &File, const std::vector<TZipItem> &Items)
{
    int Error = 0;
    zip_t *Zip = zip_open(QFile::encodeName(File).constData(), ZIP_CREATE | ZIP_TRUNCATE, &Error);
    if (!Zip)
        return false;
    for (const TZipItem &Item : Items) {
        zip_source_t *Source = zip_source_buffer(Zip, Item.Data.data(), Item.Data.size(), 0);
        const zip_int64_t Index = Source ? zip_file_add(Zip, Item.Name.c_str(), Source, ZIP_FL_ENC_UTF_8) : -1;
        if (Index < 0) {
            zip_source_free(Source);
            zip_discard(Zip);
            return false;
        }
        if (Item.Stored)
            zip_set_file_compression(Zip, zip_uint64_t(Index), ZIP_CM_STORE, 0);
        if (Item.Link)
            zip_file_set_external_attributes(Zip, zip_uint64_t(Index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    return zip_close(Zip) == 0;
}

// A demo catalog written into Dir with its package (and pictures), no client folder.
inline TDemoCatalogInfo BuildPackage(const QString &Dir, int Products, int PictureProducts = 6)
{
    TDemoCatalogOptions Options = TDemoCatalogOptions::Small();
    Options.Products = Products;
    Options.PictureProducts = PictureProducts;
    Options.WritePackage = true;
    Options.WriteClient = false;
    Options.BannersEnabled = false;
    return BuildDemoCatalog(Dir, Options);
}

// Puts a package with its verification file (its MD5 when Crc is null) into the temp folder, as a verified download
// leaves it.
inline void StagePackage(const QString &ZipFile, QString Crc = QString())
{
    ASSERT_TRUE(WriteFile(CatalogPackageFile(), ReadFile(ZipFile)));
    if (Crc.isNull())
        Crc = FileMd5(ZipFile) + "\n";
    ASSERT_TRUE(WriteFile(CatalogCrcFile(), Crc.toUtf8()));
}

inline std::string ReadBytes(const QString &File)
{
    return ReadFile(File).toStdString();
}

// Every notification the update service sent, in order.
class TNotices
{
public:
    TUpdateNotifyEvent Handler()
    {
        return [this](int Code, int A, int B) { FAll.push_back({Code, A, B}); };
    }
    const std::vector<std::array<int, 3>> &All() const { return FAll; }
    // The codes, runs of the same progress code (2, 4, 10) after the first one collapsed into it.
    std::vector<int> Codes() const
    {
        std::vector<int> Result;
        for (const auto &Notice : FAll) {
            const int Code = Notice[0];
            const bool Progress = Code == ucCatalogProgress || Code == ucPictureProgress || Code == ucProgramProgress;
            if (!(Progress && !Result.empty() && Result.back() == Code))
                Result.push_back(Code);
        }
        return Result;
    }
    int Last() const { return FAll.empty() ? -100 : FAll.back()[0]; }
    void Clear() { FAll.clear(); }

private:
    std::vector<std::array<int, 3>> FAll;
};

// Waits while Busy() holds, at most about TimeoutMs; true when it ended.
inline bool WaitUntilIdle(const std::function<bool()> &Busy, int TimeoutMs = 20000)
{
    return WaitWhile(Busy, 10, TimeoutMs / 10);
}

// Nothing of the update service runs any more (check, picture update, installation, requests).
inline bool ServiceBusy()
{
    return IsUpdateCheckRunning() || IsImagesUpdateRunning() || IsCatalogInstallRunning() || RequestThreadCount() > 0;
}

// A fresh data folder (FDir/app/) with a local database, and the exchange server the constants point at.
class TFreshenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        // The data folder lies inside the test's folder, so files written outside it can be found.
        const QString App = FDir.path() + QStringLiteral("/app");
        ASSERT_TRUE(QDir().mkpath(App));
        InitAppEnv(App);
        ASSERT_EQ(DataDir, App + "/");
        AppConst->LoadLocalConst();
        Server.Start();
        AppConst->SetServerAddress(QString::fromStdString(Server.BaseUrl()));
        AppConst->SetServerKey(QStringLiteral("demo-key"));
        AppConst->SetDeviceUid(QStringLiteral("UID-FRESHEN"));
        AppConst->SetDeviceId(0);
        AppConst->SetSessionId(QString());
        AppConst->SetCatalogHash(QString());
        AppConst->SetImageDownloadMode(1);
        AppConst->SetSearchMode(1);
        SetProgramPackageStepAvailable(false);
        SetUpdateErrorText(QString());
    }
    void TearDown() override
    {
        CancelUpdateCheck();
        StopUpdateThreads();
        StopRequestThreads();
        Server.ReleaseStalls();
        EXPECT_TRUE(WaitUntilIdle(ServiceBusy));
        Server.Stop();
    }

    // Starts a check and waits until the whole service is idle again.
    void RunCheck(bool CheckProgram = false)
    {
        StartUpdateCheck(Notices.Handler(), CheckProgram);
        ASSERT_TRUE(WaitUntilIdle(ServiceBusy));
    }
    // Installs the temp folder's package on the installation thread and waits for its end.
    void RunInstall()
    {
        ASSERT_TRUE(StartCatalogInstall(CatalogPackageFile(), Notices.Handler()));
        ASSERT_TRUE(WaitUntilIdle(IsCatalogInstallRunning));
    }

    QTemporaryDir FDir;
    exchange::TExchangeServer Server;
    TNotices Notices;
};

} // namespace freshentest
