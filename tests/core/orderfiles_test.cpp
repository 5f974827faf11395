// Tests of the files attached to orders: the page with its links, safe and unique local names, which downloads may
// be opened, and a download through the exchange server.
#include "core/uOrderFiles.h"
#include "core/uOrdersData.h"
#include "support/supportserver_fixture.h"

#include <QDir>
#include <QFile>

namespace
{

// Follows a file attached to an order from the server's name for it to a document that may be
// opened. SafeFileName reduces the name to a harmless one, and the local name puts the file's
// server id before it. The page offers a download link until the file's sync state is cleared and
// a view link afterwards, and ParseOrderFileLink turns such links back into ids.
// IsOpenableDownload then decides by the file on disk, whatever its link said. The later tests use
// a local database, a downloads folder and a test server.
TEST(OrderFileNames, ServerNamesBecomeSafeFileNames)
{
    struct Case {
        QString Name;
        QString Expected;
    };
    // Both slash styles end a folder part, so what follows the last one is kept. Leading dots,
    // control characters and trailing dots or blanks go, and characters Windows forbids become
    // underscores. A reserved device name gets an underscore in front even with an extension, but
    // CONTRACT is not CON and stays. When nothing is left the name is "file".
    const Case Cases[] = {
        {"Счёт 10001.pdf", "Счёт 10001.pdf"},
        {"../../.bashrc", "bashrc"},
        {"/etc/passwd", "passwd"},
        {"..\\..\\Windows\\win.ini", "win.ini"},
        {"CON", "_CON"},
        {"con.txt", "_con.txt"},
        {"LPT1.pdf", "_LPT1.pdf"},
        {"CONTRACT.pdf", "CONTRACT.pdf"},
        {"..", "file"},
        {"", "file"},
        {"   ", "file"},
        {"a\nb\tc\x01.txt", "abc.txt"},
        {"what?<is>:this|\"*.txt", "what__is__this___.txt"},
        {"report.pdf. . ", "report.pdf"},
        {QString("a\u202Efdp.exe"), "afdp.exe"}, // the right-to-left override that disguises ".exe"
    };
    for (const Case &C : Cases)
        EXPECT_EQ(SafeFileName(C.Name), C.Expected) << C.Name.toStdString();

    // 300 two-byte letters and the extension make 605 bytes. The extension takes 5 of the 200
    // allowed, which leaves room for 97 letters, so the result can reach 199 bytes but not exactly
    // 200.
    const QString Long = SafeFileName(QString(300, QChar(u'ж')) + ".xlsx");
    EXPECT_LE(Long.toUtf8().size(), 200);
    EXPECT_TRUE(Long.endsWith(".xlsx"));
    EXPECT_EQ(OrderFileLocalName(17, "../Счёт.pdf"), QStringLiteral("17_Счёт.pdf"));
    // Two files of the same name stay apart by the id in front, so one download does not overwrite
    // the other.
    EXPECT_NE(OrderFileLocalName(17, "Счёт.pdf"), OrderFileLocalName(18, "Счёт.pdf"));
}

// A name is kept whole up to 200 bytes of UTF-8; a longer one loses characters before its extension, never part of
// a character.
TEST(OrderFileNames, NamesAreKeptWholeUpTo200Bytes)
{
    const QString Emoji = QString::fromUtf8("\xF0\x9F\x93\x84"); // four bytes, two UTF-16 units
    // The limit counts bytes, not characters: 195 + 5 is exactly 200 and stays, 196 + 5 loses one
    // letter. In the emoji case 194 + 4 + 4 is 202; cutting two bytes would split the character,
    // so all four go and 198 remain.
    const struct {
        QString Name;
        QString Expected;
    } Cases[] = {
        {QString(195, u'a') + ".xlsx", QString(195, u'a') + ".xlsx"},
        {QString(196, u'a') + ".xlsx", QString(195, u'a') + ".xlsx"},
        {QString(97, u'ж') + "ab.pdf", QString(97, u'ж') + "ab.pdf"},       // 194 + 6 bytes
        {QString(97, u'ж') + "abc.pdf", QString(97, u'ж') + "ab.pdf"},      // 201 bytes
        {QString(194, u'a') + Emoji + ".pdf", QString(194, u'a') + ".pdf"}, // 202 bytes: the character goes whole
        {QString(192, u'a') + Emoji + ".pdf", QString(192, u'a') + Emoji + ".pdf"},
    };
    for (const auto &Case : Cases) {
        const QString Safe = SafeFileName(Case.Name);
        EXPECT_EQ(Safe, Case.Expected) << Case.Name.toUtf8().size();
        EXPECT_LE(Safe.toUtf8().size(), 200);
    }
}

TEST(OrderFileLinks, RoutesNeedWholeNonZeroIds)
{
    struct Case {
        const char *Href;
        TOrderFileLink::TKind Kind;
        int FileId;
        int SyncId;
    };
    // A download needs both ids and a view needs the file id. An id that is missing, zero or
    // followed by other text makes the whole link None with both ids 0, so no half-read id reaches
    // a caller. A file name in place of the id is not accepted.
    const Case Cases[] = {
        {"?route=download&file_id=3&sync_id=701", TOrderFileLink::Download, 3, 701},
        {"?route=download&file_id=3", TOrderFileLink::None, 0, 0},
        {"?route=download&file_id=0&sync_id=5", TOrderFileLink::None, 0, 0},
        {"?route=download&file_id=3 or 1&sync_id=5", TOrderFileLink::None, 0, 0},
        {"?route=view&file_id=4", TOrderFileLink::View, 4, 0},
        {"?route=view&file_name=../../.bashrc", TOrderFileLink::None, 0, 0},
        {"https://example.com", TOrderFileLink::None, 0, 0},
    };
    for (const Case &C : Cases) {
        const TOrderFileLink Link = ParseOrderFileLink(QString::fromUtf8(C.Href));
        EXPECT_EQ(Link.Kind, C.Kind) << C.Href;
        EXPECT_EQ(Link.FileId, C.FileId) << C.Href;
        EXPECT_EQ(Link.SyncId, C.SyncId) << C.Href;
    }
}

class OrderFilesTest : public TSupportServerTest
{
protected:
    // Returns the path it was given, so that a file can be created inside the call that checks it.
    // The folder must exist already, since QFile does not create it.
    static QString Write(const QString &Path, const QByteArray &Data)
    {
        QFile File(Path);
        EXPECT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Data);
        return Path;
    }
};

TEST_F(OrderFilesTest, PageListsFilesNewestFirstWithTheirOrderAndEscapedNames)
{
    // The order has local id 5 and server id 900. AddOrderFile is given the server's id, while
    // OrderFilesHtml below is asked for the local one.
    RawExec(OrdersDBFile, {"INSERT INTO customer_order (_id, fnumber, fdate, fsync_id) VALUES (5, '10001', "
                           "'01.02.2024', 900)"});
    AddOrderFile(900, 701, QStringLiteral("Счёт <1>.pdf"), 100, QStringLiteral("02.02.2024 10:00:00"));
    // Order 0 stands for a file without an order; it is listed on the page of all files but not on
    // that of order 5.
    AddOrderFile(0, 702, QStringLiteral("Акт.txt"), 10, QString());
    int Count = -1;
    const QString All = OrderFilesHtml(0, Count);
    EXPECT_EQ(Count, 2);
    EXPECT_LT(All.indexOf(QStringLiteral("Акт.txt")), All.indexOf(QStringLiteral("Счёт &lt;1&gt;.pdf")));
    EXPECT_TRUE(All.contains(QStringLiteral("Файл к заказу № 10001 от 01.02.2024.")));
    EXPECT_EQ(All.count(QStringLiteral("загрузить файл")), 2);
    EXPECT_TRUE(All.contains(QStringLiteral("?route=download&amp;file_id=1&amp;sync_id=701")));

    // Clearing the state marks the file as downloaded, which turns its link from "download" into
    // "view".
    ClearOrderFileSyncState(1);
    const QString One = OrderFilesHtml(5, Count);
    EXPECT_EQ(Count, 1);
    EXPECT_FALSE(One.contains(QStringLiteral("Файл к заказу")));
    EXPECT_TRUE(One.contains(QStringLiteral("<a href=\"?route=view&amp;file_id=1\">открыть файл</a>")));
    EXPECT_TRUE(One.contains(QStringLiteral("background-color: #eff3f6;")));
    // For an order without files the page is an empty text and the count is set to 0, not left at
    // its former value.
    EXPECT_EQ(OrderFilesHtml(6, Count), QString());
    EXPECT_EQ(Count, 0);
}

// The page lists the newest 1000 files: all of exactly 1000, and of one more all but the oldest.
TEST_F(OrderFilesTest, PageListsTheNewest1000Files)
{
    // Inserts one row for each id from From to To, both included. The recursion stops once x
    // reaches To, so Add(1001, 1001) adds a single file.
    const auto Add = [](int From, int To) {
        RawExec(OrdersDBFile, {QString("WITH RECURSIVE n(x) AS (SELECT %1 UNION ALL SELECT x + 1 FROM n WHERE x < %2) "
                                       "INSERT INTO customer_order_files (_id, fsync_id, fsync_state, ffile_name) "
                                       "SELECT x, 5000 + x, 1, 'file-' || x || '.pdf' FROM n")
                                   .arg(From)
                                   .arg(To)});
    };
    Add(1, 1000);
    int Count = -1;
    QString Page = OrderFilesHtml(0, Count);
    EXPECT_EQ(Count, 1000);
    EXPECT_TRUE(Page.contains(">file-1.pdf<") && Page.contains(">file-1000.pdf<"));
    Add(1001, 1001);
    Page = OrderFilesHtml(0, Count);
    EXPECT_EQ(Count, 1000);
    EXPECT_FALSE(Page.contains(">file-1.pdf<"));
    EXPECT_TRUE(Page.contains(">file-2.pdf<") && Page.contains(">file-1001.pdf<"));
}

TEST_F(OrderFilesTest, OnlyRegularDocumentsInsideTheDownloadsFolderMayBeOpened)
{
    ASSERT_TRUE(QDir().mkpath(DownloadsDir));
    QString Why;
    EXPECT_TRUE(IsOpenableDownload(Write(DownloadsDir + "1_a.pdf", "%PDF"), Why)) << Why.toStdString();
    EXPECT_FALSE(IsOpenableDownload(Write(DownloadsDir + "2_run.sh", "#!/bin/sh"), Why));
    EXPECT_FALSE(IsOpenableDownload(Write(DownloadsDir + "3_app.desktop", "[Desktop Entry]"), Why));
    const QString Exec = Write(DownloadsDir + "4_b.pdf", "%PDF");
    // The extension is an accepted one here; the execute permission alone gets the file refused.
    QFile::setPermissions(Exec, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(IsOpenableDownload(Exec, Why));
    EXPECT_FALSE(IsOpenableDownload(DownloadsDir + "missing.pdf", Why));
    const QString Outside = Write(FDir.path() + "/outside.pdf", "%PDF");
    EXPECT_FALSE(IsOpenableDownload(Outside, Why));
    // The link itself lies in the folder under an accepted name, but its target is outside. The
    // next path also begins with the folder and climbs out through "..", so comparing the
    // beginning of the path would not be enough.
    ASSERT_TRUE(QFile::link(Outside, DownloadsDir + "5_link.pdf"));
    EXPECT_FALSE(IsOpenableDownload(DownloadsDir + "5_link.pdf", Why));
    EXPECT_FALSE(IsOpenableDownload(DownloadsDir + "../outside.pdf", Why));
}

TEST_F(OrderFilesTest, DownloadGoesIntoTheDownloadsFolderUnderItsSafeName)
{
    Server.Support().AddFile(703, "../../.bashrc", "echo hi");
    AddOrderFile(0, 703, QStringLiteral("../../.bashrc"), 7, QString());
    // The first row in a fresh table gets id 1.
    const int FileId = 1;
    QString Name;
    GetOrderFileName(FileId, Name);
    const QString Path = OrderFilePath(FileId);
    EXPECT_EQ(Path, DownloadsDir + "703_bashrc");
    auto Request = std::make_unique<THTTPRequest>(QStringLiteral("GET"));
    // The request carries the server's own name, since the token in the URL is tied to it; the
    // safe name is used just for the local path. Sending the safe name instead would be refused
    // like the wrong name below.
    Request->SetURL(OrderFileURL(703, Name));
    ASSERT_TRUE(QDir().mkpath(DownloadsDir));
    ASSERT_TRUE(Request->DownloadToFile(Path, false));
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    EXPECT_EQ(File.readAll(), QByteArray("echo hi"));
    EXPECT_FALSE(QFile::exists(FDir.path() + "/.bashrc"));
    QString Why;
    EXPECT_FALSE(IsOpenableDownload(Path, Why)); // no known document kind

    // A token for another name and an unknown file are refused.
    auto Wrong = std::make_unique<THTTPRequest>(QStringLiteral("GET"));
    Wrong->SetURL(OrderFileURL(703, QStringLiteral("other")));
    EXPECT_FALSE(Wrong->DownloadToFile(DownloadsDir + "x", false));
    EXPECT_EQ(Wrong->ResultCode(), 403);
    auto Unknown = std::make_unique<THTTPRequest>(QStringLiteral("GET"));
    Unknown->SetURL(OrderFileURL(999, Name));
    EXPECT_FALSE(Unknown->DownloadToFile(DownloadsDir + "y", false));
    EXPECT_EQ(Unknown->ResultCode(), 404);
    // A refused request must not leave a file behind, or an error reply could later pass for the
    // download.
    EXPECT_FALSE(QFile::exists(DownloadsDir + "x"));
}

} // namespace
