// Tests of the order files frame and the download dialog against the exchange server: the page, a download with
// its progress into the downloads folder under a safe name, a failed download, stopping a download, and a scroll bar
// only where the page does not fit.
#include "app/dialogs/uFileDownload.h"
#include "app/frames/uFrameDownloads.h"
#include "controls/htmlviewer.h"
#include "controls/usHtmlLabel.h"
#include "core/uOrderFiles.h"
#include "core/uOrdersData.h"
#include "support/support_fixture.h"

#include <QAction>
#include <QFile>
#include <QScrollBar>

namespace
{

class DownloadsFrameTest : public TSupportFramesTest
{
protected:
    void SetUp() override
    {
        TSupportFramesTest::SetUp();
        Exec({"INSERT INTO customer_order (_id, fnumber, fdate, fsync_id) VALUES (5, '10001', '01.02.2024', 900)"});
        Server.Support().AddFile(701, "Счёт 10001.csv", std::string(200000, 'x'));
        Server.Support().AddFile(702, "../../.bashrc", "echo");
        AddOrderFile(900, 701, "Счёт 10001.csv", 200000, "02.02.2024 10:00:00");
        AddOrderFile(0, 702, "../../.bashrc", 4, "03.02.2024 10:00:00");
    }
};

TEST_F(DownloadsFrameTest, DownloadSavesTheFileMarksItFetchedAndThePageOffersToOpenIt)
{
    TfFrameDownloads Frame(nullptr, 0);
    Frame.resize(700, 400);
    Frame.show();
    EXPECT_EQ(Frame.FileCount(), 2);
    EXPECT_EQ(Frame.GetIntValue("FileCount"), 2);
    EXPECT_TRUE(Frame.Viewer->toPlainText().contains("Файл к заказу № 10001 от 01.02.2024."));
    Snapshot(Frame, "downloads_page");

    Server.SetPace(20000, 20);
    TfFileDownload Dialog;
    Dialog.SetFile(1, 701);
    Dialog.show();
    EXPECT_TRUE(WaitUntil([&] { return Dialog.lStatus->Caption().startsWith("<b>Загрузка"); }));
    Snapshot(Dialog, "download_progress");
    ASSERT_TRUE(WaitUntil([&] { return Dialog.Loaded(); }));
    EXPECT_EQ(Dialog.lStatus->Caption(), QStringLiteral("Файл Счёт 10001.csv загружен."));
    EXPECT_TRUE(Dialog.aOpen->isEnabled());
    EXPECT_EQ(Dialog.LocalPath(), DownloadsDir + "701_Счёт 10001.csv");
    EXPECT_EQ(QFile(Dialog.LocalPath()).size(), 200000);
    Snapshot(Dialog, "download_done");
    EXPECT_EQ(Value("select fsync_state from customer_order_files where _id=1"), "0");

    Frame.Notify(fmOrderFilesChanged, nullptr);
    EXPECT_TRUE(Frame.Viewer->toHtml().contains("route=view&amp;file_id=1"));
}

TEST_F(DownloadsFrameTest, AHostileNameStaysInsideTheDownloadsFolder)
{
    TfFileDownload Dialog;
    Dialog.SetFile(2, 702);
    Dialog.show();
    ASSERT_TRUE(WaitUntil([&] { return Dialog.Loaded(); }));
    EXPECT_EQ(Dialog.LocalPath(), DownloadsDir + "702_bashrc");
    EXPECT_TRUE(QFile::exists(DownloadsDir + "702_bashrc"));
    EXPECT_FALSE(QFile::exists(DataDir + ".bashrc"));
    EXPECT_FALSE(QFile::exists(Root.path() + "/.bashrc"));
}

TEST_F(DownloadsFrameTest, AFailedOrStoppedDownloadLeavesNoFileAndStaysNotFetched)
{
    Server.SetFault("get_file_download", exchange::TFault{0, false, 0, std::nullopt, false, 0, size_t(1000)});
    {
        TfFileDownload Dialog;
        Dialog.SetFile(1, 701);
        Dialog.show();
        ASSERT_TRUE(WaitUntil([&] { return !Dialog.Downloading(); }));
        EXPECT_EQ(Dialog.lStatus->Caption(), QStringLiteral("Ошибка загрузки файла"));
        EXPECT_FALSE(Dialog.Loaded());
    }
    Server.ClearFaults();
    Server.SetFault("get_file_download", exchange::TFault{0, false, 0, std::nullopt, true, 5000});
    {
        TfFileDownload Dialog;
        Dialog.SetFile(1, 701);
        Dialog.show();
        ASSERT_TRUE(Server.WaitForRequests(2, 5000));
        Dialog.reject();
        EXPECT_FALSE(Dialog.Downloading());
    }
    EXPECT_TRUE(WaitUntil([] { return RequestThreadCount() == 0; }, 3000));
    EXPECT_FALSE(QFile::exists(DownloadsDir + "701_Счёт 10001.csv"));
    EXPECT_EQ(Value("select fsync_state from customer_order_files where _id=1"), "1");
}

TEST_F(DownloadsFrameTest, OneOrdersPageListsOnlyItsFiles)
{
    TfFrameDownloads Frame(nullptr, 5);
    EXPECT_EQ(Frame.FileCount(), 1);
    EXPECT_FALSE(Frame.Viewer->toPlainText().contains("Файл к заказу"));
    TfFrameDownloads Empty(nullptr, 6);
    EXPECT_EQ(Empty.FileCount(), 0);
    EXPECT_EQ(Empty.Viewer->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(DownloadsFrameTest, TheScrollBarComesOnlyWhenTheCardsDoNotFit)
{
    // Two cards in a page of the main window's size: nothing to scroll.
    TfFrameDownloads Frame(nullptr, 0);
    ASSERT_EQ(Frame.FileCount(), 2);
    Frame.resize(900, 500);
    Frame.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(Frame.Viewer->verticalScrollBar()->isVisible());
    // A page too low for them: the bar to reach the rest.
    Frame.resize(900, 90);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Frame.Viewer->verticalScrollBar()->isVisible());
}

} // namespace
