// News and information items of the local table "content" and their pages (see uNewsContent.h).
#include "core/uNewsContent.h"

#include "core/uAppEnv.h"
#include "core/uConst.h"
#include "core/uLocalQuery.h"
#include "core/uNativeSQLJson.h"
#include "core/uNativeSQLLite3.h"
#include "core/uParseUrl.h"
#include "core/uResourceStrings.h"
#include "core/uServerExchange.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

namespace
{

// A locale name handed to QLocale in DateCell, so this text decides the language of the month
// names on the date badges.
const TResourceString sDateLocale("unewscontent.sdatelocale", "ru_RU");
// DateCell puts the four-digit year in place of %1, so a translation has to keep that placeholder.
const TResourceString sYear("unewscontent.syear", "%1 г.");
const TResourceString sImportant("unewscontent.simportant", "Важная информация.");
const TResourceString sFirstPage("unewscontent.sfirstpage", "Первая");
const TResourceString sLastPage("unewscontent.slastpage", "Последняя");
const TResourceString sMore("unewscontent.smore", "подробнее...");

// ContentDate, NewsLastUpdate and ApplyNewsAnswer compare with this one text, so an item without a
// date is recognised the same way when it is stored, sorted and shown.
const QString NoDate = QString::fromLatin1(NewsNoDate);

// The program's content dates, day first; an invalid value for the no-date text and for texts that do not read.
QDateTime ContentDate(const QString &Text)
{
    const QString Trimmed = Text.trimmed();
    if (Trimmed.isEmpty() || Trimmed == NoDate)
        return {};
    // The first format that fits the whole text wins, so "05.03.2024 14:07" fails the formats with
    // seconds and is read by the third one. A bare date gets the time 00:00.
    for (const char *Format : {"dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy H:mm:ss", "dd.MM.yyyy HH:mm", "dd.MM.yyyy"}) {
        const QDateTime Date = QDateTime::fromString(Trimmed, QLatin1String(Format));
        if (Date.isValid())
            return Date;
    }
    return {};
}

// The date cell of an item: a date with its badge (Suffix "" for read items, "-orange" for unread ones) or the red
// "important" badge.
QString DateCell(const QDateTime &Date, const QString &Suffix)
{
    // The outer table and its row are left open on purpose: both branches end after the first
    // cell, and NewsListHtml and NewsItemHtml append the second cell and the closing row and table
    // tags. A change to the nesting here must be matched in both callers.
    QString Html = QStringLiteral("<table width=\"100%\"><tr><td style=\"width:115px;height:32px;valign:top;\">");
    if (Date.isValid()) {
        // The standalone form is the month name as used without a day number. Some locales write
        // it in lower case, so its first letter is raised below: "март" becomes "Март".
        const QString Month = QLocale(sDateLocale.Text()).standaloneMonthName(Date.date().month());
        const QString Picture = QStringLiteral("?route=resources&amp;resource_id=news-date") + Suffix + ".png";
        // Suffix goes into the picture name and both style classes, so "-orange" gives
        // news-date-orange.png, date_title_day-orange and date_title-orange. All values go into
        // one arg call, so a percent sign inside one value is not taken for a placeholder of the
        // next.
        Html += QStringLiteral("<table background=\"%1\" style=\"background: url('%1') left center no-repeat #ffffff; "
                               "width:100%\"><tr><td class=\"date_title_day%2\">%3</td><td class=\"date_title%2\">"
                               "%4<br>%5</td></tr></table></td>")
                    .arg(Picture, Suffix, Date.toString(QStringLiteral("dd")), Month.left(1).toUpper() + Month.mid(1),
                         sYear.Text().arg(Date.toString(QStringLiteral("yyyy"))));
    } else {
        const QString Picture = QStringLiteral("?route=resources&amp;resource_id=news-date-red.png");
        Html += QStringLiteral("<table background=\"%1\" style=\"background: url('%1') left center no-repeat #ffffff; "
                               "width:100%\"><tr><td class=\"date_title_red\">%2</td></tr></table>"
                               "</td>")
                    .arg(Picture, sImportant.Text());
    }
    return Html;
}

// The ampersand is written as an entity because the result is placed inside href attributes.
// ParseNewsLink takes the same route and content_id parameters apart again.
QString ContentLink(int Id)
{
    return QStringLiteral("?route=content&amp;content_id=") + QString::number(Id);
}

// The whole numbers of a comma-separated list; the others are left out.
QStringList WholeNumbers(const QString &Text)
{
    // Each part is parsed and printed again, so only digits and a minus sign reach the SQL text
    // that ApplyNewsAnswer builds from the list. For example, "3, x,07" gives "3" and "7".
    QStringList Numbers;
    for (const QString &Part : Text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool Ok = false;
        const qint64 Value = Part.trimmed().toLongLong(&Ok);
        if (Ok)
            Numbers << QString::number(Value);
    }
    return Numbers;
}

// A member of the current answer row by its column index (-1: none).
QString Column(TNativeQueryJSON &Answer, int Index)
{
    return Index < 0 ? QString() : Answer.AsString(Index);
}

} // namespace

// The row with _id 0 is not an item but the date marker that ApplyNewsAnswer may write, so it is
// not counted.
int CountNews()
{
    return LocalInteger("select count(_id) from content where (_id<>0)  limit 1");
}

// The marker row with _id 0 is deliberately not excluded here, since it keeps the latest date
// after deletions. For "05.03.2024 14:07:00" the sort keys are "2024", "03", "05" and "14:07:00";
// sorting the plain text would compare days before years.
QString NewsLastUpdate()
{
    auto Query = NewOrdersQuery();
    // The dates are texts with the day first: the latest is found by year, month, day and time.
    return QueryText(*Query,
                     "select fmodifydate from content where fmodifydate<>? and fmodifydate<>'' "
                     "order by substr(fmodifydate,7,4) desc, substr(fmodifydate,4,2) desc, "
                     "substr(fmodifydate,1,2) desc, substr(fmodifydate,12) desc limit 1",
                     {NoDate});
}

// Builds the request and hands it to the caller without sending it. The token is asked for with
// the same "news_list" name as the request itself, so the two names have to change together.
std::unique_ptr<THTTPRequest> NewNewsListRequest(const QString &LastUpdate, int Start, int Limit)
{
    auto Request = NewServerRequest(QStringLiteral("news_list"));
    Request->AddFormField(QStringLiteral("dev_id"), QStringLiteral("0"));
    Request->AddFormField(QStringLiteral("dev_token"), AppConst->GetDevToken(QStringLiteral("news_list")));
    Request->AddFormField(QStringLiteral("last_update"), LastUpdate);
    Request->AddFormField(QStringLiteral("list_start"), QString::number(Start));
    Request->AddFormField(QStringLiteral("list_limit"), QString::number(Limit));
    return Request;
}

// Applies one answer to the local table, reading from the answer's current row to its end. The
// result tells whether the answer had rows at all, even when each of them was skipped, so it is
// not a sign that something was stored.
bool ApplyNewsAnswer(TNativeQueryJSON &Answer)
{
    // The columns are looked up once by name. A missing one reads as empty text through Column, so
    // without "_id" or "_recstate" every row is skipped, while a missing title merely stores an
    // empty one.
    const int IdCol = Answer.FieldIndex(QStringLiteral("_id"));
    const int StateCol = Answer.FieldIndex(QStringLiteral("_recstate"));
    const int CategoryCol = Answer.FieldIndex(QStringLiteral("category_id"));
    const int TitleCol = Answer.FieldIndex(QStringLiteral("title"));
    const int AddedCol = Answer.FieldIndex(QStringLiteral("date_added"));
    const int ModifiedCol = Answer.FieldIndex(QStringLiteral("date_modify"));
    const int DescrCol = Answer.FieldIndex(QStringLiteral("description"));
    const int ShortCol = Answer.FieldIndex(QStringLiteral("short_description"));

    bool HadRows = false, Added = false, Deleted = false;
    QString Latest;
    QDateTime LatestDate;
    auto Query = NewOrdersQuery();
    // Row changes, the category cleanup and the date marker belong together and run in one
    // InTransaction call; the next NewsLastUpdate relies on the dates they leave behind.
    InTransaction(*Query, [&] {
        for (; !Answer.Eof(); Answer.Next()) {
            HadRows = true;
            bool IdOk = false;
            const int Id = Column(Answer, IdCol).trimmed().toInt(&IdOk);
            // Zero is reserved for the marker row, so an item with that number must not overwrite
            // it.
            if (!IdOk || Id == 0)
                continue;
            const QString State = Column(Answer, StateCol).trimmed();
            const QString Modified = Column(Answer, ModifiedCol);
            if (State == QLatin1String("1")) {
                const QString AddedDate = Column(Answer, AddedCol);
                // REPLACE drops the old row first, so columns not listed here, such as fviewed,
                // fall back to their defaults and a changed item loses its viewed mark. An item
                // whose added date is the no-date text gets content type 1, which NewsListHtml
                // sorts to the top. The 0 for fshortwfull makes NewsItemHtml leave out the short
                // text.
                ExecStatement(*Query,
                              "REPLACE INTO content (_id,ftitle,fdescr,fshortdescr,fshortwfull,fcreatedate,"
                              "fmodifydate,fcontent_type,fcontent_category_id,forder) VALUES (?,?,?,?,?,?,?,?,?,?)",
                              {Id, Column(Answer, TitleCol), Column(Answer, DescrCol), Column(Answer, ShortCol), 0,
                               AddedDate, Modified, AddedDate.trimmed() == NoDate ? 1 : 0,
                               Column(Answer, CategoryCol).trimmed().toInt(), Id});
                Added = true;
            } else if (State == QLatin1String("2")) {
                ExecStatement(*Query, "DELETE FROM content WHERE _id=?", {Id});
                Deleted = true;
            } else {
                continue;
            }
            // Only rows that were stored or deleted get this far. Dates are compared as dates, but
            // the original text is kept, because NewsLastUpdate picks its parts by position.
            const QDateTime Date = ContentDate(Modified);
            if (Date.isValid() && (!LatestDate.isValid() || Date > LatestDate)) {
                LatestDate = Date;
                Latest = Modified.trimmed();
            }
        }
        // Runs after the rows, so items just stored under a category that is not listed are
        // removed too. A list without any whole number deletes nothing, rather than emptying the
        // table.
        const QStringList Categories = WholeNumbers(Answer.TagData);
        if (!Categories.isEmpty())
            ExecStatement(*Query, QStringLiteral("DELETE FROM content WHERE (_id<>0) and not (fcontent_category_id "
                                                 "in (%1))")
                                      .arg(Categories.join(QLatin1Char(','))));
        // Deleted rows take their modification dates with them. When nothing was stored in their
        // place, the latest date is kept in row 0, so that NewsLastUpdate still moves forward.
        // REPLACE keeps this to a single row.
        if (Deleted && !Added && !Latest.isEmpty())
            ExecStatement(*Query, "REPLACE INTO content (_id,ftitle,fmodifydate) VALUES (?,?,?)",
                          {0, QString(), Latest});
    });
    return HadRows;
}

QString NewsPagerHtml(int Total, int Page)
{
    // Rounds up: with a page size of 10, 21 items give 2 full pages plus 1 for the rest, so 3. A
    // total that fits on one page gets no pager.
    const int Pages = Total / NewsPageSize + (Total % NewsPageSize ? 1 : 0);
    if (Total < NewsPageSize || Pages <= 1)
        return QString();
    // After this the previous and next links cannot leave the range; on the first or last page
    // they point to that page itself.
    Page = qBound(1, Page, Pages);
    auto Entry = [](int Target, const QString &Text, bool Linked) {
        if (!Linked)
            return QStringLiteral("<span class=\"page_nav_title\">") + Text + QStringLiteral("</span> ");
        // The target is filled in before Text is appended, so a percent sign in a translated
        // caption stays as it is.
        return QStringLiteral("<a class=\"page_nav\" href=\"?route=list&amp;page=%1\">").arg(Target) + Text +
               QStringLiteral("</a> ");
    };
    QString Html = Entry(1, sFirstPage.Text(), true);
    Html += Entry(Page > 1 ? Page - 1 : 1, QStringLiteral("&lt;&lt;"), true);
    // The current page is the one entry without a link.
    for (int Number = 1; Number <= Pages; ++Number)
        Html += Entry(Number, QStringLiteral(" %1 ").arg(Number), Number != Page);
    Html += Entry(qMin(Page + 1, Pages), QStringLiteral("&gt;&gt;"), true);
    Html += Entry(Pages, sLastPage.Text(), true);
    return QStringLiteral("<hr><table border=\"0\" width=75% align=center><tr><td align=center>") + Html +
           QStringLiteral("</td></tr></table>");
}

// Page is limited only from below here: a page past the end lists no items, while the pager limits
// it to the last page by itself. Total serves the pager alone and does not affect which rows are
// read.
QString NewsListHtml(int Page, int Total)
{
    Page = qMax(1, Page);
    auto Query = NewOrdersQuery();
    // Content type comes first, so items without a date lead the list, and the rest follow with
    // the newest first. The stored day-first text is turned into year-month-day for sorting:
    // "05.03.2024" becomes "2024-03-05". With a page size of 10, page 3 skips 20 rows.
    PrepareStatement(*Query,
                     "select _id,ftitle,fdescr,fshortdescr,fcontent_type,fviewed,fshortwfull,fcreatedate from content "
                     "where _id<>0 order by fcontent_type DESC ,date(substr(fcreatedate,7,4)||'-'||"
                     "substr(fcreatedate,4,2)||'-'||substr(fcreatedate,1,2)) DESC limit ?,?",
                     {(Page - 1) * NewsPageSize, NewsPageSize});
    QString Html;
    bool First = true;
    for (Query->Open(); !Query->Eof(); Query->Next()) {
        if (!First)
            Html += QStringLiteral("<hr>");
        First = false;
        const int Id = Query->AsInteger(0);
        // Columns are read by their position in the select: 5 is fviewed and 7 is fcreatedate. Any
        // value of fviewed other than 1 counts as unread.
        const QString Suffix = Query->AsInteger(5) == 1 ? QString() : QStringLiteral("-orange");
        Html += DateCell(ContentDate(Query->AsString(7)), Suffix);
        // The title is plain text and is escaped, while the short text below is HTML and goes
        // through SafeNewsHtml instead.
        Html += QStringLiteral("<td align=\"left\" valign=\"middle\"><a href=\"") + ContentLink(Id) +
                QStringLiteral("\" class=\"title_news\">") + Query->AsString(1).toHtmlEscaped() +
                QStringLiteral("</a></td></tr> </table>");
        const QString Short = Query->AsString(3);
        if (!Short.isEmpty())
            Html += SafeNewsHtml(Short) +
                    QStringLiteral("<p><img src=\"?route=resources&amp;resource_id=news-link.png\" "
                                   "valign=\"bottom\"/> <a href=\"") +
                    ContentLink(Id) + QStringLiteral("\" style=\"font-size:14px;font-weight:none;\">") + sMore.Text() +
                    QStringLiteral("</a></p>");
    }
    return Html + NewsPagerHtml(Total, Page);
}

// Returns an empty text when there is no such item. Building the page also marks the item as
// viewed, so the call changes the table.
QString NewsItemHtml(int ContentId)
{
    auto Query = NewOrdersQuery();
    if (!OpenStatement(*Query,
                       "select _id,ftitle,fdescr,fshortdescr,fcontent_type,fviewed,fshortwfull,fcreatedate from "
                       "content where _id=?",
                       {ContentId}))
        return QString();
    // The empty suffix shows the badge for read items even at the first viewing, because this call
    // is what marks the item as read.
    QString Html = DateCell(ContentDate(Query->AsString(7)), QString()) + QStringLiteral("<td align=\"left\"><h2>") +
                   Query->AsString(1).toHtmlEscaped() + QStringLiteral("</h2></td></tr> </table><hr>");
    const QString Short = Query->AsString(3);
    if (Query->AsInteger(6) == 1 && !Short.isEmpty())
        Html += SafeNewsHtml(Short);
    Html += SafeNewsHtml(Query->AsString(2));
    const bool Unread = Query->AsInteger(5) != 1;
    // The select still stands on its row and may hold a read lock on the database, so it is freed
    // before the update writes. Everything needed from the row, including Unread, has to be read
    // before this.
    Query.reset();
    if (Unread)
        ExecLocal("UPDATE content SET fviewed=1 WHERE _id=?", {ContentId});
    return Html;
}

QString SafeNewsHtml(const QString &Html)
{
    // Matches an element together with its content, up to the closing tag of the same name or,
    // when there is none, to the end of the text.
    static const QRegularExpression Blocks(
        QStringLiteral("<(script|style|iframe|object|embed|applet|frameset|frame)\\b.*?(</\\1\\s*>|$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression Single(QStringLiteral("<(/?)(script|iframe|object|embed|applet|frame|meta|base)\\b"
                                                          "[^>]*>"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression Handlers(QStringLiteral("\\s+on[a-z]+\\s*=\\s*(\"[^\"]*\"|'[^']*'|[^\\s>]*)"),
                                             QRegularExpression::CaseInsensitiveOption);
    QString Safe = Html;
    // Whole blocks go first, while their tags are still there to mark where the content ends:
    // "<script>a</script>b" becomes "b". Removing the single tags first would leave "a" behind as
    // visible text.
    Safe.remove(Blocks);
    Safe.remove(Single);
    Safe.remove(Handlers);
    return Safe;
}

// The route parameter decides first and the scheme is looked at only afterwards. A link that fits
// no case, or whose number does not read, comes back as a default TNewsLink.
TNewsLink ParseNewsLink(const QString &Href)
{
    TNewsLink Link;
    const auto Url = ParseURL(Href);
    const QString Route = Url->GetParam(QStringLiteral("route"));
    if (Route == QLatin1String("category") || Route == QLatin1String("product"))
        return Link;
    if (Route == QLatin1String("content")) {
        bool Ok = false;
        const int Id = Url->GetParam(QStringLiteral("content_id")).trimmed().toInt(&Ok);
        if (Ok) {
            Link.Kind = TNewsLink::Content;
            Link.Id = Id;
        }
        return Link;
    }
    if (Route == QLatin1String("list")) {
        const QString PageText = Url->GetParam(QStringLiteral("page")).trimmed();
        bool Ok = true;
        // A list link without a page means page 1, and "0" or a negative number is raised to 1.
        // Text that is not a number leaves the link at its default.
        const int Page = PageText.isEmpty() ? 1 : PageText.toInt(&Ok);
        if (Ok) {
            Link.Kind = TNewsLink::List;
            Link.Page = qMax(1, Page);
        }
        return Link;
    }
    if (Url->IsMailto || Url->IsJavaScript)
        return Link;
    const QUrl Target(Href.trimmed(), QUrl::TolerantMode);
    const QString Scheme = Target.scheme().toLower();
    // An external link needs both an http or https scheme and a host, so relative addresses and
    // other schemes keep the default kind.
    if (Target.isValid() && (Scheme == QLatin1String("http") || Scheme == QLatin1String("https")) &&
        !Target.host().isEmpty()) {
        Link.Kind = TNewsLink::External;
        Link.Url = Target;
    }
    return Link;
}
