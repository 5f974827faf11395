// The order files page, safe local names of downloaded files and the kinds that may be opened (see uOrderFiles.h).
#include "core/uOrderFiles.h"

#include "core/uAppEnv.h"
#include "core/uLocalQuery.h"
#include "core/uNativeSQLLite3.h"
#include "core/uParseUrl.h"
#include "core/uResourceStrings.h"
#include "core/uSettingsKeys.h"
#include "platform/uPlatform.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace
{

const TResourceString sOrderFile("uorderfiles.sorderfile", "Файл к заказу № %1 от %2.");
const TResourceString sOpenFile("uorderfiles.sopenfile", "открыть файл");
const TResourceString sDownloadFile("uorderfiles.sdownloadfile", "загрузить файл");
const TResourceString sNotFound("uorderfiles.snotfound", "Файл не найден.");
const TResourceString sOutside("uorderfiles.soutside", "Файл находится вне папки загрузок.");
const TResourceString sKind("uorderfiles.skind",
                            "Файлы этого типа программа не открывает. Файл сохранен в папке загрузок.");
const TResourceString sExecutable("uorderfiles.sexecutable", "Файл помечен как исполняемый и не будет открыт.");

// The colours of a file not fetched yet and of a fetched one.
struct TFileColors {
    const char *Text, *Bar, *Background, *Button;
};
constexpr TFileColors NewFile{"#558b2f", "#66bb6a", "#fffde7", "#d1d1d1"};
constexpr TFileColors FetchedFile{"#1976D2", "#2196F3", "#eff3f6", "#ffeb3b"};

bool IsReservedDeviceName(const QString &Base)
{
    // The set is built once, on the first call, and then shared by later calls.
    static const QSet<QString> Names = [] {
        QSet<QString> Set{QStringLiteral("CON"), QStringLiteral("PRN"),    QStringLiteral("AUX"),
                          QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
        for (int N = 0; N <= 9; ++N) {
            Set << QStringLiteral("COM%1").arg(N) << QStringLiteral("LPT%1").arg(N);
        }
        return Set;
    }();
    return Names.contains(Base.trimmed().toUpper());
}

} // namespace

QString OrderFilesHtml(int OrderFilter, int &FileCount)
{
    FileCount = 0;
    auto Query = NewOrdersQuery();
    // The left outer join keeps files whose order row is absent. The columns are read below by
    // position, so a change to this list must be matched in the AsInteger and AsString calls.
    QString Sql = QStringLiteral("select cof._id, cof.fsync_id, cof.fsync_state, cof.forder_id, cof.ffile_name, "
                                 "cof.fannotation, cof.fdate_added, cof.ffile_size, co.fnumber, co.fdate from "
                                 "customer_order_files cof left outer join customer_order co on "
                                 "(cof.forder_id=co._id) ");
    if (OrderFilter != 0)
        Sql += QStringLiteral("where cof.forder_id=? ");
    // The highest row ids come first, so the limit drops the lowest ones.
    Sql += QStringLiteral("order by cof._id desc limit 0,") + QString::number(OrderFilesPageLimit);
    if (OrderFilter != 0)
        PrepareStatement(*Query, Sql, {OrderFilter});
    else
        PrepareStatement(*Query, Sql);
    QString Html;
    for (Query->Open(); !Query->Eof(); Query->Next()) {
        const int Id = Query->AsInteger(0);
        // State 1 marks a file still to be downloaded; other values count as fetched. This one
        // flag picks the colours, the link and the button text.
        const bool Fetched = Query->AsInteger(2) != 1;
        const TFileColors &Colors = Fetched ? FetchedFile : NewFile;
        // A single arg call with all the texts replaces the markers in one pass, so a "%1" inside
        // a file name stays as it is. Name and date are escaped because they go into HTML.
        Html += QStringLiteral("<table width=\"90%\" align=\"center\" style=\"background-color: %1;\"><tr>"
                               "<td width=\"3\" style=\"background-color: %2;\"></td><td><p><font color=\"%3\">%4"
                               "</font> <br><font color=\"#9E9E9E\">%5 </font> ")
                    .arg(QLatin1String(Colors.Background), QLatin1String(Colors.Bar), QLatin1String(Colors.Text),
                         Query->AsString(4).toHtmlEscaped(), Query->AsString(6).toHtmlEscaped());
        const QString OrderNumber = Query->AsString(8);
        // The order is named just in the list of all orders, where the rows can belong to
        // different ones.
        if (OrderFilter == 0 && !OrderNumber.isEmpty())
            Html += QStringLiteral("<br>") +
                    sOrderFile.Text().arg(OrderNumber.toHtmlEscaped(), Query->AsString(9).toHtmlEscaped()) +
                    QStringLiteral("<br>");
        Html += QStringLiteral(" </p></td><td width=\"20%\" ><p>");
        // The buttons are table cells: the viewer gives a cell its colour, not a division.
        const QString Link =
            Fetched ? QStringLiteral("?route=view&amp;file_id=%1").arg(Id)
                    : QStringLiteral("?route=download&amp;file_id=%1&amp;sync_id=%2").arg(Id).arg(Query->AsInteger(1));
        Html += QStringLiteral("<table width=\"120\" cellpadding=\"4\"><tr><td align=\"center\" nowrap "
                               "style=\"background-color:%1;\"><a href=\"%2\">%3</a></td></tr></table>")
                    .arg(QLatin1String(Colors.Button), Link, Fetched ? sOpenFile.Text() : sDownloadFile.Text());
        Html += QStringLiteral("<br><br></p></td></tr></table><br>");
        ++FileCount;
    }
    return Html;
}

// The steps depend on their order: the folder part goes first, then single characters, then the
// ends, and the device name and length are checked on what is left. For example "..\docs\a?b.pdf"
// becomes "a?b.pdf" and then "a_b.pdf".
QString SafeFileName(const QString &Name)
{
    QString Base = Name;
    const int Slash = std::max(Base.lastIndexOf(QLatin1Char('/')), Base.lastIndexOf(QLatin1Char('\\')));
    if (Slash >= 0)
        Base = Base.mid(Slash + 1);
    QString Clean;
    for (const QChar C : Base) {
        // Format characters are invisible, and some reverse the reading direction, which could
        // make a name appear to have another extension.
        if (C.unicode() < 0x20 || C.unicode() == 0x7F || C.category() == QChar::Other_Format)
            continue;
        static const QString Reserved = QStringLiteral("<>:\"|?*");
        Clean += Reserved.contains(C) ? QChar(u'_') : C;
    }
    Clean = Clean.trimmed();
    // The loops strip dots and blanks in any mixture, such as ". .name". Windows drops dots and
    // blanks at the end of a name, so the stored name would differ from the one asked for.
    while (Clean.startsWith(QLatin1Char('.')) || Clean.startsWith(QLatin1Char(' ')))
        Clean.remove(0, 1);
    while (Clean.endsWith(QLatin1Char('.')) || Clean.endsWith(QLatin1Char(' ')))
        Clean.chop(1);
    if (Clean.isEmpty())
        return QStringLiteral("file");
    // Windows takes a device name as such even with an extension, so the part before the first dot
    // is tested: "con.tar.gz" becomes "_con.tar.gz".
    const int Dot = Clean.indexOf(QLatin1Char('.'));
    if (IsReservedDeviceName(Dot < 0 ? Clean : Clean.left(Dot)))
        Clean.prepend(QLatin1Char('_'));
    constexpr int MaxBytes = 200;
    // The limit counts UTF-8 bytes, not characters. A name of 150 Cyrillic letters and ".pdf" has
    // 304 bytes and is cut to 98 letters and ".pdf", which is 200.
    if (Clean.toUtf8().size() > MaxBytes) {
        const int ExtDot = Clean.lastIndexOf(QLatin1Char('.'));
        // An ending longer than 16 characters, dot included, is not treated as an extension and is
        // cut with the rest.
        QString Ext = ExtDot > 0 && Clean.size() - ExtDot <= 16 ? Clean.mid(ExtDot) : QString();
        QString Stem = Clean.left(Clean.size() - Ext.size());
        while (!Stem.isEmpty() && (Stem + Ext).toUtf8().size() > MaxBytes)
            Stem.chop(Stem.size() >= 2 && Stem.at(Stem.size() - 1).isLowSurrogate() ? 2 : 1);
        Clean = Stem + Ext;
    }
    return Clean;
}

QString OrderFileLocalName(int FileSyncId, const QString &ServerName)
{
    // Id 17 and "act.pdf" give "17_act.pdf", so equal names from different orders do not overwrite
    // one another.
    return QString::number(FileSyncId) + QLatin1Char('_') + SafeFileName(ServerName);
}

QString OrderFilePath(int FileId)
{
    auto Query = NewOrdersQuery();
    if (!OpenStatement(*Query, "select fsync_id, ffile_name from customer_order_files where _id=? limit 1", {FileId}))
        return QString();
    // The path is worked out again from the row, not stored. If the naming rules of SafeFileName
    // change, files already downloaded under the old names are no longer found.
    return PathJoin(DownloadsDir, OrderFileLocalName(Query->AsInteger(0), Query->AsString(1)));
}

qint64 OrderFileDownloadLimit()
{
    return ConfigReadMegabytes(Settings::DownloadMaxFileMb.Key(), Settings::DownloadMaxFileMb.Default);
}

bool IsOpenableDownload(const QString &Path, QString &Why)
{
    const QFileInfo Info(Path);
    const QString Folder = QFileInfo(DownloadsDir).canonicalFilePath();
    // The canonical path has links and ".." resolved, which the folder comparison below relies on.
    // It is empty when the file does not exist.
    const QString Canonical = Info.canonicalFilePath();
    if (Canonical.isEmpty() || !Info.isFile()) {
        Why = sNotFound.Text();
        return false;
    }
    // The added slash keeps a sibling such as "downloads2" from matching "downloads". An empty
    // Folder must be refused first, or the prefix would be a bare "/". A link is refused even when
    // its target lies inside the folder.
    if (Folder.isEmpty() || !Canonical.startsWith(Folder + QLatin1Char('/')) || Info.isSymLink()) {
        Why = sOutside.Text();
        return false;
    }
    static const QSet<QString> Kinds{
        QStringLiteral("pdf"),  QStringLiteral("txt"),  QStringLiteral("csv"),  QStringLiteral("rtf"),
        QStringLiteral("doc"),  QStringLiteral("docx"), QStringLiteral("odt"),  QStringLiteral("xls"),
        QStringLiteral("xlsx"), QStringLiteral("ods"),  QStringLiteral("ppt"),  QStringLiteral("pptx"),
        QStringLiteral("odp"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
        QStringLiteral("gif"),  QStringLiteral("bmp"),  QStringLiteral("tif"),  QStringLiteral("tiff"),
        QStringLiteral("webp"), QStringLiteral("zip"),  QStringLiteral("7z"),   QStringLiteral("rar"),
        QStringLiteral("xml")};
    // The suffix is the part after the last dot, so "a.pdf.exe" is judged as "exe" and refused,
    // while "A.PDF" passes.
    if (!Kinds.contains(Info.suffix().toLower())) {
        Why = sKind.Text();
        return false;
    }
    if (Info.isExecutable()) {
        Why = sExecutable.Text();
        return false;
    }
    // Clearing Why removes a reason left over from an earlier call with the same string.
    Why.clear();
    return true;
}

TOrderFileLink ParseOrderFileLink(const QString &Href)
{
    TOrderFileLink Link;
    const auto Url = ParseURL(Href);
    const QString Route = Url->GetParam(QStringLiteral("route"));
    bool IdOk = false, SyncOk = false;
    const int FileId = Url->GetParam(QStringLiteral("file_id")).trimmed().toInt(&IdOk);
    const int SyncId = Url->GetParam(QStringLiteral("sync_id")).trimmed().toInt(&SyncOk);
    // Both ids must be non-zero whole numbers for a download; a view needs the file id alone. Any
    // other link keeps the kind None and zero ids.
    if (Route == QLatin1String("download") && IdOk && SyncOk && FileId != 0 && SyncId != 0)
        Link = {TOrderFileLink::Download, FileId, SyncId};
    else if (Route == QLatin1String("view") && IdOk && FileId != 0)
        Link = {TOrderFileLink::View, FileId, 0};
    return Link;
}
