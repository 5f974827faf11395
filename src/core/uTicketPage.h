// A support ticket's conversation as the HTML page of the tickets frame: the theme, the date and every post of the
// ticket, newest first, the supplier's posts and the customer's own in their colours. Every stored text is escaped.
#pragma once

#include <QString>

// One post as it is drawn.
struct TTicketPostView {
    bool FromSupplier = false; // the post came from the supplier (ficket_io not 0)
    QString Author;            // the supplier's receiver name; ignored for the customer's own posts ("Вы")
    QString Modified;          // fmodify_added
    QString Text;              // plain text; line breaks become <br>
};

// The table of one post.
QString TicketPostHtml(const TTicketPostView &Post);
// The whole page (head and body) for a theme, a date and the posts' tables.
QString TicketPageHtml(const QString &Theme, const QString &Date, const QString &Posts);
// Reads the ticket TicketId and its posts from the local store and builds its page; an empty text when there is no
// such ticket.
QString BuildTicketPage(int TicketId);
// Plain text as HTML: escaped, line breaks (CR LF, LF or CR) as "<br>".
QString PlainTextToHtml(const QString &Text);
