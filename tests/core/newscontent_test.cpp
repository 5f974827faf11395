// Tests of the news and information items: answers of the exchange server applied to the local table (replaced,
// deleted, categories pruned, the latest change date by date), the list and item pages with their pager, the links'
// routes, and server HTML without scripts.
#include "core/uNativeSQLJson.h"
#include "core/uNewsContent.h"
#include "support/supportserver_fixture.h"

namespace
{

using exchange::TNewsEntry;

class NewsTest : public TSupportServerTest
{
protected:
    // Fetches the news the way the frame does and applies them; false when the answer was an error.
    bool Fetch(int Start = 0, int Limit = 10)
    {
        // No OnLoaded is set, so Open() blocks and HasError can be read right after it.
        // NewsLastUpdate() is evaluated on each call, so every fetch asks for changes after what
        // the earlier ones stored.
        TNativeQueryJSON Query;
        Query.SetRequest(NewNewsListRequest(NewsLastUpdate(), Start, Limit));
        Query.Open();
        if (Query.HasError)
            return false;
        ApplyNewsAnswer(Query);
        return true;
    }
    // Gives one "id|title|type" text per row. Sorting by _id puts the marker row, whose id is 0,
    // in front.
    QStringList Items() { return RawRows(OrdersDBFile, "select _id, ftitle, fcontent_type from content order by _id"); }
    // The title is derived from Id, so the expected rows can be written down directly: Item(4,
    // ...) is stored as "4|Новость 4|0". Date fills both date fields of the entry.
    static TNewsEntry Item(long long Id, const std::string &Date, long long Category = 1, bool Deleted = false)
    {
        return TNewsEntry{Id, Category, "Новость " + std::to_string(Id), Date, Date, "<p>Текст</p>", "", Deleted};
    }
};

TEST_F(NewsTest, AnswersReplaceDeleteAndPruneAndTheNextRequestStartsAfterTheLatestChange)
{
    Server.Support().AddNews(Item(1, "05.01.2024 10:00:00"));
    Server.Support().AddNews(Item(2, "31.01.2023 10:00:00"));
    Server.Support().AddNews(Item(3, "30.11.-0001 00:00:00"));
    ASSERT_TRUE(Fetch());
    // This is a copy, so the later fetches that add to the log do not affect it.
    const auto First = Server.Log().back();
    EXPECT_EQ(First.FieldNames(), (std::vector<std::string>{"task", "pass", "dev_id", "dev_token", "last_update",
                                                            "list_start", "list_limit"}));
    EXPECT_EQ(First.Field("dev_id"), "0");
    // The table is still empty, so there is no latest change to send.
    EXPECT_EQ(First.Field("last_update"), "");
    // Item 3 was sent with the date 30.11.-0001 and is stored with content type 1, the type that
    // the list page shows as important.
    EXPECT_EQ(Items(), (QStringList{"1|Новость 1|0", "2|Новость 2|0", "3|Новость 3|1"}));
    // "31.01.2023" is the larger text but "05.01.2024" the later date.
    EXPECT_EQ(NewsLastUpdate(), QStringLiteral("05.01.2024 10:00:00"));

    // Only deletions: the marker row keeps their date, so the next request starts after it.
    Server.Support().AddNews(Item(2, "06.01.2024 09:00:00", 1, true));
    ASSERT_TRUE(Fetch());
    // The request that brought the deletion still carried the old date; the deletion's own date
    // appears in the request after it.
    EXPECT_EQ(Server.Log().back().Field("last_update"), "05.01.2024 10:00:00");
    EXPECT_EQ(Items(), (QStringList{"0||0", "1|Новость 1|0", "3|Новость 3|1"}));
    // The table holds three rows here, but the marker row is not counted as news.
    EXPECT_EQ(CountNews(), 2);
    ASSERT_TRUE(Fetch());
    EXPECT_EQ(Server.Log().back().Field("last_update"), "06.01.2024 09:00:00");

    // Categories that no longer exist take their items along; words in the list are never spliced into SQL.
    Server.Support().AddNews(Item(4, "07.01.2024 09:00:00", 2));
    Server.Support().SetNewsCategories("2, 1) or (1=1, x");
    ASSERT_TRUE(Fetch());
    // Split at the commas, the list holds "2", "1) or (1=1" and "x", and just the 2 is taken as a
    // category. Items 1 and 3 belong to category 1 and are removed, item 4 in category 2 stays,
    // and the marker row is not subject to pruning.
    EXPECT_EQ(Items(), (QStringList{"0||0", "4|Новость 4|0"}));
    Server.Support().SetNewsCategories("or 1=1");
    ASSERT_TRUE(Fetch());
    // A list without any usable number prunes nothing, so item 4 is still there.
    EXPECT_EQ(CountNews(), 1);
}

TEST_F(NewsTest, AServerErrorChangesNothing)
{
    // The server does have an item to deliver, so a table that stays empty shows that the failed
    // answers were not applied.
    Server.Support().AddNews(Item(1, "05.01.2024 10:00:00"));
    Server.SetFault("news_list", exchange::TFault{0, false, 500});
    EXPECT_FALSE(Fetch());
    Server.ClearFaults();
    // Here the request itself succeeds and the JSON breaks off in the middle of a row. It covers
    // the parsing failure, while the 500 above covers the request failure.
    Server.SetFault("news_list", exchange::TFault{0, false, 0, std::string("{\"total\":1,\"table_data\":[{\"_i")});
    EXPECT_FALSE(Fetch());
    EXPECT_EQ(CountNews(), 0);
}

TEST(NewsPager, PagesAndLinksForTotalAndCurrentPage)
{
    // A page holds ten items: 0 or 10 items fit on one page and need no pager, and 11 is the first
    // total that produces one.
    EXPECT_EQ(NewsPagerHtml(0, 1), QString());
    EXPECT_EQ(NewsPagerHtml(10, 1), QString());
    const QString Two = NewsPagerHtml(11, 1);
    EXPECT_TRUE(Two.contains(QStringLiteral("<span class=\"page_nav_title\"> 1 </span>")));
    EXPECT_TRUE(Two.contains(QStringLiteral("<a class=\"page_nav\" href=\"?route=list&amp;page=2\"> 2 </a>")));
    // The arrows are clamped to the existing pages, so on page 1 the back arrow points to page 1
    // itself.
    EXPECT_TRUE(Two.contains(QStringLiteral("href=\"?route=list&amp;page=1\">&lt;&lt;</a>")));
    EXPECT_TRUE(Two.contains(QStringLiteral("href=\"?route=list&amp;page=2\">&gt;&gt;</a>")));
    EXPECT_TRUE(Two.contains(QStringLiteral("href=\"?route=list&amp;page=2\">Последняя</a>")));
    // 35 items make four pages, the last one half full. On page 4 the forward arrow stays at 4 and
    // no fifth page is offered.
    const QString Last = NewsPagerHtml(35, 4);
    EXPECT_TRUE(Last.contains(QStringLiteral("href=\"?route=list&amp;page=3\">&lt;&lt;</a>")));
    EXPECT_TRUE(Last.contains(QStringLiteral("href=\"?route=list&amp;page=4\">&gt;&gt;</a>")));
    EXPECT_TRUE(Last.contains(QStringLiteral("<span class=\"page_nav_title\"> 4 </span>")));
    EXPECT_FALSE(Last.contains(QStringLiteral(" 5 ")));
}

TEST_F(NewsTest, ListShowsImportantItemsFirstThenNewestAndTheItemPageMarksItRead)
{
    // The dates are picked so that sorting as text would fail: "31.12.2023" is the larger text,
    // but "02.01.2024" is the later date and has to come first.
    RawExec(OrdersDBFile, {"INSERT INTO content (_id, ftitle, fshortdescr, fcreatedate, fcontent_type, fviewed) VALUES "
                           "(1, 'Старая', '<p>Кратко</p>', '31.12.2023 10:00:00', 0, 1)",
                           "INSERT INTO content (_id, ftitle, fdescr, fcreatedate, fcontent_type) VALUES "
                           "(2, 'Новая <b>', '<p>Полный</p><script>alert(1)</script>', '02.01.2024 10:00:00', 0)",
                           "INSERT INTO content (_id, ftitle, fcreatedate, fcontent_type) VALUES "
                           "(3, 'Важно', '30.11.-0001 00:00:00', 1)"});
    // Ten old rows bring the total to 13, which gives a full first page of ten titles and a second
    // page of three.
    for (int I = 10; I < 20; ++I)
        RawExec(OrdersDBFile, {QString("INSERT INTO content (_id, ftitle, fcreatedate) VALUES (%1, 'Архив %1', "
                                       "'01.01.2020 10:00:00')")
                                   .arg(I)});
    const QString Page = NewsListHtml(1, CountNews());
    const int Important = Page.indexOf(QStringLiteral("Важная информация."));
    const int New = Page.indexOf(QStringLiteral("Новая &lt;b&gt;"));
    const int Old = Page.indexOf(QStringLiteral("Старая"));
    // indexOf() returns -1 for missing text, and -1 would satisfy the comparison below. Once
    // Important is known to be at least 0, the two comparisons also prove that the other titles
    // were found.
    ASSERT_GE(Important, 0);
    EXPECT_LT(Important, New);
    EXPECT_LT(New, Old);
    EXPECT_TRUE(Page.contains(QStringLiteral("news-date-orange.png")));
    // Orange marks an unread item: row 2 was inserted without fviewed, while row 1 has it set to
    // 1.
    EXPECT_TRUE(Page.contains(QStringLiteral("<td class=\"date_title_day-orange\">02</td>")));
    EXPECT_TRUE(Page.contains(QStringLiteral("Январь<br>2024 г.")));
    EXPECT_TRUE(
        Page.contains(QStringLiteral("<p>Кратко</p><p><img src=\"?route=resources&amp;resource_id=news-link.png\"")));
    EXPECT_TRUE(Page.contains(QStringLiteral("href=\"?route=content&amp;content_id=1\" style=")));
    EXPECT_TRUE(Page.contains(QStringLiteral("page=2")));
    EXPECT_EQ(Page.count(QStringLiteral("class=\"title_news\"")), 10);
    EXPECT_EQ(NewsListHtml(2, CountNews()).count(QStringLiteral("class=\"title_news\"")), 3);

    // Building the item page also writes fviewed = 1 to the table, so the list generated
    // afterwards shows the item without orange. The title is escaped as plain text, whereas the
    // body keeps its markup and loses the script.
    const QString Item = NewsItemHtml(2);
    EXPECT_TRUE(Item.contains(QStringLiteral("<h2>Новая &lt;b&gt;</h2>")));
    EXPECT_TRUE(Item.contains(QStringLiteral("<p>Полный</p>")));
    EXPECT_FALSE(Item.contains(QStringLiteral("alert")));
    EXPECT_EQ(RawValue(OrdersDBFile, "select fviewed from content where _id=2"), QStringLiteral("1"));
    EXPECT_FALSE(NewsListHtml(1, CountNews()).contains(QStringLiteral("date_title_day-orange\">02")));
    // An id that is not in the table gives an empty page.
    EXPECT_EQ(NewsItemHtml(999), QString());
}

TEST(NewsLinks, RoutesAreReadWithWholeNumbersOnly)
{
    // Id 0 and Page 1 are the values expected when a link does not supply them, including for
    // rejected links.
    struct Case {
        const char *Href;
        TNewsLink::TKind Kind;
        int Id;
        int Page;
    };
    // A number followed by anything else rejects the whole link: "5;DELETE FROM content" is not
    // read as 5, and "page=x" does not fall back to page 1 of the list. The scheme has to match
    // completely too, so "httpx:" is not taken for a web link.
    const Case Cases[] = {
        {"?route=content&content_id=5", TNewsLink::Content, 5, 1},
        {"?route=content&content_id=0 or 1=1", TNewsLink::None, 0, 1},
        {"?route=content&content_id=5;DELETE FROM content", TNewsLink::None, 0, 1},
        {"?route=list&page=3", TNewsLink::List, 0, 3},
        {"?route=list", TNewsLink::List, 0, 1},
        {"?route=list&page=x", TNewsLink::None, 0, 1},
        {"?route=product&product_id=5", TNewsLink::None, 0, 1},
        {"https://www.example.com/a?b=1", TNewsLink::External, 0, 1},
        {"httpx://evil", TNewsLink::None, 0, 1},
        {"javascript:alert(1)", TNewsLink::None, 0, 1},
        {"mailto:a@b.c", TNewsLink::None, 0, 1},
        {"file:///etc/passwd", TNewsLink::None, 0, 1},
    };
    for (const Case &C : Cases) {
        const TNewsLink Link = ParseNewsLink(QString::fromUtf8(C.Href));
        EXPECT_EQ(Link.Kind, C.Kind) << C.Href;
        EXPECT_EQ(Link.Id, C.Id) << C.Href;
        EXPECT_EQ(Link.Page, C.Page) << C.Href;
    }
}

TEST(NewsHtml, ScriptsFramesAndHandlersAreRemoved)
{
    // The handler attribute goes but its tag and the class attribute stay, and the upper-case
    // SCRIPT is removed together with its content.
    EXPECT_EQ(SafeNewsHtml(QStringLiteral("<p onclick=\"x()\" class=a>A</p><SCRIPT type=x>bad()</script>B")),
              QStringLiteral("<p class=a>A</p>B"));
    // A script without a closing tag takes the rest of the text with it, so its content can't
    // reappear as visible text.
    EXPECT_EQ(SafeNewsHtml(QStringLiteral("<iframe src=x></iframe><p>C</p><script>never closed")),
              QStringLiteral("<p>C</p>"));
    // Ordinary markup and a percent sign in the text must come through unchanged.
    EXPECT_EQ(SafeNewsHtml(QStringLiteral("<b>Скидка 10%</b>")), QStringLiteral("<b>Скидка 10%</b>"));
}

} // namespace
