// Tests of the order files frame and the download dialog against the exchange server: the page, a download with
// its progress into the downloads folder under a safe name, a failed download, stopping a download, and a scroll bar
// only where the page does not fit.
#include "ScreenCheck.h"
#include "app/dialogs/uFileDownload.h"
#include "app/frames/uFrameDownloads.h"
#include "controls/htmlmarkup.h"
#include "controls/htmlviewer.h"
#include "controls/support/labelpaint.h"
#include "controls/usHtmlLabel.h"
#include "core/uAppEnv.h"
#include "core/uDiskSpace.h"
#include "core/uOrderFiles.h"
#include "core/uOrdersData.h"
#include "support/support_fixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QScrollBar>

namespace
{

// Sets up two files that are both offered by the server and listed in customer_order_files. The
// tests name each one by two numbers: the row's _id, which follows the order of the AddOrderFile
// calls (1, 2, then 3 and 4 for rows a test adds), and the server's id (701, 702). A row inserted
// ahead of these would shift the first number.
class DownloadsFrameTest : public TSupportFramesTest
{
protected:
    void SetUp() override
    {
        TSupportFramesTest::SetUp();
        // The order has two ids: frames are opened with the local 5, while file rows refer to it
        // by fsync_id 900.
        Exec({"INSERT INTO customer_order (_id, fnumber, fdate, fsync_id) VALUES (5, '10001', '01.02.2024', 900)"});
        Server.Support().AddFile(701, "Счёт 10001.csv", std::string(200000, 'x'));
        Server.Support().AddFile(702, "../../.bashrc", "echo");
        AddOrderFile(900, 701, "Счёт 10001.csv", 200000, "02.02.2024 10:00:00");
        // This row names order 0, so it belongs to no order: the page of all files counts 2, the
        // page of order 5 only 1.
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

    // Slows the server down, so that the passing progress caption can be caught before the 200000
    // bytes are in.
    Server.SetPace(20000, 20);
    TfFileDownload Dialog;
    Dialog.SetFile(1, 701);
    Dialog.show();
    EXPECT_TRUE(WaitUntil([&] { return Dialog.lStatus->Caption().startsWith("<b>Загрузка"); }));
    Snapshot(Dialog, "download_progress");
    ASSERT_TRUE(WaitUntil([&] { return Dialog.Loaded(); }));
    EXPECT_EQ(Dialog.lStatus->Caption(), QStringLiteral("Файл Счёт 10001.csv загружен."));
    EXPECT_TRUE(Dialog.aOpen->isEnabled());
    // The local name is the server's file id, an underscore and the cleaned file name.
    EXPECT_EQ(Dialog.LocalPath(), DownloadsDir + "701_Счёт 10001.csv");
    EXPECT_EQ(QFile(Dialog.LocalPath()).size(), 200000);
    Snapshot(Dialog, "download_done");
    // fsync_state is 0 once the file is fetched and stays 1 after a failed or stopped download.
    EXPECT_EQ(Value("select fsync_state from customer_order_files where _id=1"), "0");

    // The frame is told of the change by hand; on the notice it rebuilds its page, where the
    // file's link now has the view route. toHtml() writes & as &amp;, hence the form of the
    // expected text.
    Frame.Notify(fmOrderFilesChanged, nullptr);
    EXPECT_TRUE(Frame.Viewer->toHtml().contains("route=view&amp;file_id=1"));
}

TEST_F(DownloadsFrameTest, AHostileNameStaysInsideTheDownloadsFolder)
{
    TfFileDownload Dialog;
    Dialog.SetFile(2, 702);
    Dialog.show();
    ASSERT_TRUE(WaitUntil([&] { return Dialog.Loaded(); }));
    // Both "../" steps and the leading dot are gone from "../../.bashrc", which leaves "bashrc"
    // behind the id.
    EXPECT_EQ(Dialog.LocalPath(), DownloadsDir + "702_bashrc");
    EXPECT_TRUE(QFile::exists(DownloadsDir + "702_bashrc"));
    // The dialog's own path would not reveal a stray copy, so the raw name is also looked for in
    // the data folder and the test root.
    EXPECT_FALSE(QFile::exists(DataDir + ".bashrc"));
    EXPECT_FALSE(QFile::exists(Root.path() + "/.bashrc"));
}

// A failed download says why in Russian, with the transport's words beneath, all of it readable in the dialog; a file
// past its limit or without room on the disk is stopped, and nothing of it is left.
TEST_F(DownloadsFrameTest, AFailedDownloadSaysWhy)
{
    constexpr size_t Megabyte = 1 << 20;
    Server.Support().AddFile(703, "Прайс.xlsx", std::string(Megabyte + 1, 'x'));
    AddOrderFile(900, 703, "Прайс.xlsx", int(Megabyte + 1), "04.02.2024 10:00:00");
    Server.Support().AddFile(704, "Акт.pdf", std::string(Megabyte, 'x'));
    AddOrderFile(900, 704, "Акт.pdf", int(Megabyte), "05.02.2024 10:00:00");
    // With a limit of 1 MB, file 704 at exactly 1048576 bytes still loads and file 703, one byte
    // longer, is refused. The 200000 bytes of file 701 stay clear of the limit, so its cases fail
    // only for their own reasons.
    ConfigWriteInteger(QStringLiteral("downloads/maxfilemb"), 1);
    // The message shows the folder with native separators and no trailing slash, so the expected
    // text is built the same way.
    const QString Downloads = QDir::toNativeSeparators(QDir::cleanPath(DownloadsDir));
    struct Case {
        const char *What;
        int FileId, SyncId;
        exchange::TFault Fault;
        qint64 DiskRoom; // -1: the real disk
        QString Reason;  // empty: loaded
        QString Detail;  // the start of the transport's words
    };
    // Row 1 can serve several cases because a failure leaves it unfetched; the case that succeeds
    // has a row of its own.
    const Case Cases[] = {
        {"connection broken",
         1,
         701,
         {.DropAfter = 1000},
         -1,
         "Сервер не ответил: соединение прервано.",
         "200: OK Size:1000 18 "},
        {"server error", 1, 701, {.Status = 500}, -1, "Сервер ответил ошибкой 500.", "500: Internal Server Error"},
        {"past the limit",
         3,
         703,
         {},
         -1,
         "Ответ сервера больше допустимого размера (1 МБ): загрузка остановлена.",
         "200: OK Size:0 23 "},
        {"on the limit", 4, 704, {}, -1, {}, {}},
        {"no room on the disk",
         1,
         701,
         {},
         100000,
         "Не удалось сохранить файл: на диске нет места (папка " + Downloads + ").",
         "200: OK Size:"},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.What);
        Server.ClearFaults();
        // Set for every case: a default TFault stands for a server that answers normally.
        Server.SetFault("get_file_download", C.Fault);
        if (C.DiskRoom >= 0)
            SetTestDisk(DownloadsDir, C.DiskRoom);
        TfFileDownload Dialog;
        Dialog.SetFile(C.FileId, C.SyncId);
        Dialog.show();
        // Waits for the end of the download, not for Loaded(), which stays false in the failing
        // cases.
        ASSERT_TRUE(WaitUntil([&] { return !Dialog.Downloading(); }));
        // Puts the real disk back before the loop can continue, or the next case would inherit the
        // 100000 bytes of room.
        SetTestDisk(QString(), 0);
        EXPECT_EQ(Dialog.Loaded(), C.Reason.isEmpty());
        if (C.Reason.isEmpty())
            continue;
        // The caption is markup, so it is compared as plain text with line ends unified: heading,
        // reason, transport's words. The size is asserted first because the lines are then read by
        // index.
        const QStringList Lines = HTMLPlainText(Dialog.lStatus->Caption()).replace("\r\n", "\n").split('\n');
        ASSERT_EQ(Lines.size(), 3) << Dialog.lStatus->Caption().toStdString();
        EXPECT_EQ(Lines[0], "Ошибка загрузки файла");
        EXPECT_EQ(Lines[1], C.Reason);
        EXPECT_TRUE(Lines[2].startsWith(C.Detail)) << Lines[2].toStdString();
        EXPECT_TRUE(CutTexts(&Dialog).isEmpty());
        EXPECT_TRUE(labelpaint::PaintsWholeCaption(*Dialog.lStatus));
        // Long reasons have to wrap within the design width instead of widening the dialog.
        EXPECT_EQ(Dialog.width(), TfFileDownload::DesignWidth);
        Snapshot(Dialog, QStringLiteral("download_failed_%1").arg(C.SyncId));
        EXPECT_FALSE(QFile::exists(Dialog.LocalPath()));
        EXPECT_EQ(Value(QStringLiteral("select fsync_state from customer_order_files where _id=%1").arg(C.FileId)),
                  "1");
    }
}

TEST_F(DownloadsFrameTest, AStoppedDownloadLeavesNoFileAndStaysNotFetched)
{
    Server.SetFault("get_file_download", exchange::TFault{0, false, 0, std::nullopt, true, 5000});
    {
        TfFileDownload Dialog;
        Dialog.SetFile(1, 701);
        Dialog.show();
        // Rejecting only after the request has reached the server makes this a stop in
        // mid-download, not one before the start.
        ASSERT_TRUE(Server.WaitForRequests(1, 5000));
        Dialog.reject();
        EXPECT_FALSE(Dialog.Downloading());
    }
    // The request thread may outlive the dialog for a moment. The file and the row are checked
    // after it has ended, when it can no longer change them.
    EXPECT_TRUE(WaitUntil([] { return RequestThreadCount() == 0; }, 3000));
    EXPECT_FALSE(QFile::exists(DownloadsDir + "701_Счёт 10001.csv"));
    EXPECT_EQ(Value("select fsync_state from customer_order_files where _id=1"), "1");
}

TEST_F(DownloadsFrameTest, OneOrdersPageListsOnlyItsFiles)
{
    // The second argument is the local order id, and 0 means the files of all orders. On a single
    // order's page the line naming the order is left out.
    TfFrameDownloads Frame(nullptr, 5);
    EXPECT_EQ(Frame.FileCount(), 1);
    EXPECT_FALSE(Frame.Viewer->toPlainText().contains("Файл к заказу"));
    TfFrameDownloads Empty(nullptr, 6);
    EXPECT_EQ(Empty.FileCount(), 0);
    EXPECT_EQ(Empty.Viewer->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // An empty page says that there are no files yet and what will appear on it.
    const QString Hint = Empty.Viewer->toPlainText();
    EXPECT_TRUE(Hint.contains("К этому заказу файлов пока нет.")) << Hint.toStdString();
    EXPECT_TRUE(Hint.contains("Счета и другие документы, которые пришлет поставщик, появятся здесь."))
        << Hint.toStdString();
    // Built while the rows still exist and emptied afterwards, so this covers a refresh down to
    // nothing, with a wording different from that of a single order's empty page.
    TfFrameDownloads None(nullptr, 0);
    Exec({"DELETE FROM customer_order_files"});
    None.Notify(fmOrderFilesChanged, nullptr);
    EXPECT_TRUE(None.Viewer->toPlainText().contains("Файлов к заказам пока нет."))
        << None.Viewer->toPlainText().toStdString();
}

TEST_F(DownloadsFrameTest, TheScrollBarComesOnlyWhenTheCardsDoNotFit)
{
    // Two cards in a page of the main window's size: nothing to scroll.
    TfFrameDownloads Frame(nullptr, 0);
    ASSERT_EQ(Frame.FileCount(), 2);
    Frame.resize(900, 500);
    Frame.show();
    // The layout and the scroll bar settle in the event loop, so visibility is read only after the
    // events have run.
    QCoreApplication::processEvents();
    EXPECT_FALSE(Frame.Viewer->verticalScrollBar()->isVisible());
    // A page too low for them: the bar to reach the rest.
    Frame.resize(900, 90);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Frame.Viewer->verticalScrollBar()->isVisible());
}

} // namespace
