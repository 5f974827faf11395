// The conversation page of a support ticket (see uTicketPage.h).
#include "core/uTicketPage.h"

#include "core/uAppEnv.h"
#include "core/uLocalQuery.h"
#include "core/uNativeSQLLite3.h"
#include "core/uResourceStrings.h"

namespace
{

// BuildTicketPage reads a ticket and its replies in one pass, turns each row into a table with
// TicketPostHtml and wraps the joined tables with TicketPageHtml. Stored texts are escaped at the
// point where they enter the HTML. The Posts argument of TicketPageHtml is the exception: it must
// already be finished HTML, because it is inserted as it stands.
const TResourceString sYou("uticketpage.syou", "Вы");
const TResourceString sTheme("uticketpage.stheme", "Тема: ");

} // namespace

QString PlainTextToHtml(const QString &Text)
{
    QString Normal = Text;
    // The pair CR LF has to be replaced first; otherwise its CR would become a second line feed
    // and one line break would show as two.
    Normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Escaping comes before the "<br>" tags are inserted, or the tags themselves would be escaped
    // and shown as text.
    return Normal.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

QString TicketPostHtml(const TTicketPostView &Post)
{
    const QString Author = Post.FromSupplier ? Post.Author : sYou.Text();
    const char *TextColor = Post.FromSupplier ? "#1976D2" : "#558b2f";
    const char *BarColor = Post.FromSupplier ? "#2196F3" : "#66bb6a";
    const char *Background = Post.FromSupplier ? "#eff3f6" : "#fffde7";
    // All five values go into a single arg call, which fills the places in one pass, so a "%1"
    // inside an author's name is not taken for a placeholder.
    QString Html = QStringLiteral("<table width=\"90%\" align=\"center\" style=\"background-color: %1;\"><tr>"
                                  "<td width=\"3\" style=\"background-color: %2;\"></td><td><p><font color=\"%3\"><b>"
                                  "%4</b></font> <font color=\"#9E9E9E\">(%5 )</font> </p>")
                       .arg(QLatin1String(Background), QLatin1String(BarColor), QLatin1String(TextColor),
                            Author.toHtmlEscaped(), Post.Modified.toHtmlEscaped());
    if (!Post.Text.isEmpty())
        Html += QStringLiteral("<p>") + PlainTextToHtml(Post.Text) + QStringLiteral("</p>");
    return Html + QStringLiteral("</td></tr></table><br>");
}

QString TicketPageHtml(const QString &Theme, const QString &Date, const QString &Posts)
{
    return QStringLiteral("<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" /></head>"
                          "<body bgcolor=\"#FFFFFF\"  style=\"margin:5px\"><h2>") +
           sTheme.Text() + Theme.toHtmlEscaped() + QStringLiteral("</h2><p><font color=\"#9E9E9E\">") +
           Date.toHtmlEscaped() + QStringLiteral("</font> </p><hr>") + Posts + QStringLiteral("</body>");
}

QString BuildTicketPage(int TicketId)
{
    auto Query = NewOrdersQuery();
    // The ticket's own row and its replies come from the same table, hence the id bound twice.
    // Sorting by the first column, _id, in descending order puts the newest post on top.
    PrepareStatement(*Query,
                     "select tp._id, tp.fticket_theme, tp.fdate_added, tp.ficket_io, tp.freceiver_name, "
                     "tp.fmodify_added, tp.fticket_text from ticket_post tp where tp.fparent_id=? or tp._id=? "
                     "order by 1 desc",
                     {TicketId, TicketId});
    bool Found = false;
    QString Theme, Date, Posts;
    for (Query->Open(); !Query->Eof(); Query->Next()) {
        // The heading comes from the ticket's own row, which may follow its replies, so the page
        // is put together only after the loop. Replies without that row leave Found false and give
        // no page.
        if (Query->AsInteger(0) == TicketId) {
            Found = true;
            Theme = Query->AsString(1);
            Date = Query->AsString(2);
        }
        TTicketPostView Post;
        Post.FromSupplier = Query->AsInteger(3) != 0;
        Post.Author = Query->AsString(4);
        Post.Modified = Query->AsString(5);
        Post.Text = Query->AsString(6);
        Posts += TicketPostHtml(Post);
    }
    return Found ? TicketPageHtml(Theme, Date, Posts) : QString();
}
