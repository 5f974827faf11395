// Tests of the news and information frame against the exchange server: the first answer fills the list and its
// pager, links show items and pages, "Назад" returns, and unknown or hostile links do nothing.
#include "app/frames/uFrameInformation.h"
#include "controls/uhtmlviewadapter.h"
#include "core/uNewsContent.h"
#include "support/support_fixture.h"

#include <QAction>

namespace
{

// Runs the information frame against the fixture's exchange server and compares the plain text its
// viewer shows. AddNews prepares the server's items before a frame is made, the frame then sends
// its own first request, and each test waits for Requesting() to drop before it reads the result.
class InformationFrameTest : public TSupportFramesTest
{
protected:
    void AddNews(int Count)
    {
        for (int I = 1; I <= Count; ++I) {
            const std::string Date = QString("%1.01.2024 10:00:00").arg(I, 2, 10, QChar('0')).toStdString();
            Server.Support().AddNews({I, 1, "Новость " + std::to_string(I), Date, Date, "<p>Полный текст</p>",
                                      I % 2 ? "<p>Кратко</p>" : "", false});
        }
    }
    static QString Shown(TfFrameInformation &Frame) { return Frame.Adapter()->Viewer()->toPlainText(); }
};

TEST_F(InformationFrameTest, FirstAnswerFillsTheListAndThePagerReachesTheNewItems)
{
    AddNews(10);
    // The latest change of the eleven, so the first answer of ten leaves it for the second
    // request. One of its two dates is not a real day.
    Server.Support().AddNews({100, 1, "Смена реквизитов", "30.11.-0001 00:00:00", "20.01.2024 10:00:00",
                              "<p>Новые реквизиты</p><script>alert(1)</script>", "", false});
    TfFrameInformation Frame;
    Frame.resize(800, 600);
    Frame.show();
    EXPECT_TRUE(Frame.Requesting());
    ASSERT_TRUE(WaitUntil([&] { return !Frame.Requesting(); }));
    EXPECT_EQ(Frame.TotalCount(), 10); // the first request asks for ten changes
    const QString First = Shown(Frame);
    EXPECT_TRUE(First.contains("Новость 10"));
    EXPECT_FALSE(First.contains("Последняя")); // ten items fit one page
    Snapshot(Frame, "information_list");

    // Opening again asks for what changed after the latest item held.
    Frame.RequestNews(0, NewsPageSize);
    ASSERT_TRUE(WaitUntil([&] { return !Frame.Requesting(); }));
    // The request carries the date of item 10, the latest one held, and item 100 of 20 January
    // comes back.
    EXPECT_EQ(Server.Log().back().Field("last_update"), "10.01.2024 10:00:00");
    EXPECT_EQ(Frame.TotalCount(), 11);
    const QString Second = Shown(Frame);
    EXPECT_LT(Second.indexOf("Важная информация."), Second.indexOf("Новость 10"));
    EXPECT_TRUE(Second.contains("Последняя"));

    Frame.LinkClicked("?route=content&content_id=100");
    EXPECT_TRUE(Shown(Frame).contains("Новые реквизиты"));
    EXPECT_FALSE(Shown(Frame).contains("alert"));
    EXPECT_TRUE(Frame.aBack->isEnabled());
    Snapshot(Frame, "information_item");
    Frame.aBack->trigger();
    EXPECT_FALSE(Frame.aBack->isEnabled());
    EXPECT_EQ(Frame.CurrentUrl(), "?route=list&page=1");

    Frame.LinkClicked("?route=list&page=2");
    // "Новость 1" is also the start of "Новость 10", so the line end or text end must follow it.
    EXPECT_TRUE(Shown(Frame).contains("Новость 1\n") || Shown(Frame).endsWith("Новость 1"));
    const QString Before = Shown(Frame);
    // The second link starts with a valid id: read leniently, it would open item 1 and change the
    // text.
    for (const char *Link : {"?route=product&product_id=1", "?route=content&content_id=1 or 1=1", "javascript:alert(1)",
                             "file:///etc/passwd"})
        Frame.LinkClicked(Link);
    EXPECT_EQ(Shown(Frame), Before);
}

TEST_F(InformationFrameTest, AFrameFreedWhileItsRequestRunsIsNotReached)
{
    // The stalled answer keeps the request running until ReleaseStalls, which comes after the
    // frame's scope has ended.
    Server.SetFault("news_list", exchange::TFault{0, false, 0, std::nullopt, true, 0});
    {
        TfFrameInformation Frame;
        ASSERT_TRUE(Server.WaitForRequests(1, 5000));
    }
    Server.ReleaseStalls();
    EXPECT_TRUE(WaitUntil([] { return RequestThreadCount() == 0; }, 3000));
    EXPECT_EQ(CountNews(), 0);
}

} // namespace
