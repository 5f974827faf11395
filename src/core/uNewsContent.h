// The supplier's news and information items: the "news_list" request and its answer applied to the local table
// "content", the paged list page, the item page, the pager and the program routes of their links.
#pragma once

#include "core/uHttpRequest.h"

#include <QString>
#include <QUrl>
#include <memory>

class TNativeQueryJSON;

// Items on one list page.
inline constexpr int NewsPageSize = 10;
// The date text that stands for "no date".
inline constexpr char NewsNoDate[] = "30.11.-0001 00:00:00";

// Number of items held (the last-change marker row 0 not counted).
int CountNews();
// The latest change date held (by date, not by text order), or empty.
QString NewsLastUpdate();
// "news_list" with "dev_id" "0", "dev_token", "last_update", "list_start" and "list_limit".
std::unique_ptr<THTTPRequest> NewNewsListRequest(const QString &LastUpdate, int Start, int Limit);
// Applies the rows of an answer (new or changed items replaced, deleted ones removed, items of categories that no
// longer exist removed, the date of a deletions-only answer kept in the marker row) in one transaction; true when the
// answer had rows. Category ids of the tag text that are not whole numbers are ignored.
bool ApplyNewsAnswer(TNativeQueryJSON &Answer);

// The pager of a list page; empty when the items fit one page.
QString NewsPagerHtml(int Total, int Page);
// The list page Page (from 1) for Total items, pager included.
QString NewsListHtml(int Page, int Total);
// The page of one item, marking it read; empty when there is no such item.
QString NewsItemHtml(int ContentId);
// Server HTML without scripts, frames and embedded objects, and without event handler attributes.
QString SafeNewsHtml(const QString &Html);

// What a link of the news pages asks for.
struct TNewsLink {
    enum TKind {
        None,     // nothing to do (a product or category route, a bad number, an unknown scheme)
        Content,  // the item Id
        List,     // the list page Page
        External, // an http or https address to open in the browser
    };
    TKind Kind = None;
    int Id = 0;
    int Page = 1;
    QUrl Url;
};
TNewsLink ParseNewsLink(const QString &Href);
