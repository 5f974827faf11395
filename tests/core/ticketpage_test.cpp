// Tests of support tickets: the conversation page (newest first, the supplier's and the customer's posts, texts
// escaped), the receivers offered, the new ticket and reply sent to the exchange server and the post stored.
#include "core/uOrdersData.h"
#include "core/uTicketExchange.h"
#include "core/uTicketPage.h"
#include "support/supportserver_fixture.h"

using Json = nlohmann::ordered_json;

namespace
{

// Checks support tickets from the HTML of one post up to the exchange with the server. The first
// test calls TicketPostHtml alone; the others use the fixture's database and server, storing
// posts, building pages or sending requests and then reading back the server's log and the
// ticket_post table. Two kinds of id run through the tests: the local row id that AddTicketPost
// returns, and the server's id kept in fsync_id.
TEST(TicketPageHtml, PostsCarryAuthorColoursAndEscapedTextWithLineBreaks)
{
    // False marks the customer's own post, which is headed Вы and not with the receiver's name.
    // The text has both a CR LF pair and a lone CR, and each must become one line break.
    TTicketPostView Own{false, QStringLiteral("Отдел продаж"), QStringLiteral("01.02.2024 10:00:00"),
                        QStringLiteral("Строка 1\r\nСтрока <2>\rСтрока & 3")};
    const QString OwnHtml = TicketPostHtml(Own);
    EXPECT_TRUE(OwnHtml.contains(QStringLiteral("<b>Вы</b>")));
    EXPECT_FALSE(OwnHtml.contains(QStringLiteral("Отдел продаж")));
    EXPECT_TRUE(OwnHtml.contains(QStringLiteral("background-color: #fffde7;")));
    EXPECT_TRUE(OwnHtml.contains(QStringLiteral("<font color=\"#558b2f\">")));
    EXPECT_TRUE(OwnHtml.contains(QStringLiteral("<p>Строка 1<br>Строка &lt;2&gt;<br>Строка &amp; 3</p>")));
    EXPECT_TRUE(OwnHtml.contains(QStringLiteral("(01.02.2024 10:00:00 )")));

    // The name comes with markup in it, and it must show as plain text and not become a working
    // link.
    TTicketPostView Supplier{true, QStringLiteral("<a href=\"?route=download\">Отдел</a>"), QString(), QString()};
    const QString SupplierHtml = TicketPostHtml(Supplier);
    EXPECT_TRUE(
        SupplierHtml.contains(QStringLiteral("<b>&lt;a href=&quot;?route=download&quot;&gt;Отдел&lt;/a&gt;</b>")));
    EXPECT_TRUE(SupplierHtml.contains(QStringLiteral("background-color: #eff3f6;")));
    EXPECT_TRUE(SupplierHtml.contains(QStringLiteral("background-color: #2196F3;")));
    EXPECT_FALSE(SupplierHtml.contains(QStringLiteral("<p></p>"))); // no text, no paragraph
}

// Adds nothing to the base fixture; it gives the tests below their own suite name.
class TicketStoreTest : public TSupportServerTest
{
};

TEST_F(TicketStoreTest, PageListsTheTicketAndItsRepliesNewestFirst)
{
    const int Ticket = AddTicketPost(77, 0, 1, QStringLiteral("Отдел продаж"), QStringLiteral("T-77"),
                                     QStringLiteral("Доставка <срочно>"), QStringLiteral("Когда привезут?"),
                                     QStringLiteral("01.02.2024 10:00:00"));
    // The reply names its ticket by 77, the server's id, while the customer's post after it uses
    // the local id in Ticket. Both must end up in the same conversation.
    AddTicketReply(78, 77, 1, 1, QStringLiteral("Отдел продаж"), QStringLiteral("Завтра"),
                   QStringLiteral("01.02.2024 11:00:00"));
    AddTicketPost(79, Ticket, 1, QString(), QString(), QString(), QStringLiteral("Спасибо"),
                  QStringLiteral("01.02.2024 12:00:00"));
    const int Other = AddTicketPost(90, 0, 2, QStringLiteral("Бухгалтерия"), QString(), QStringLiteral("Другое"),
                                    QStringLiteral("Чужой вопрос"), QString());

    const QString Page = BuildTicketPage(Ticket);
    EXPECT_TRUE(Page.contains(QStringLiteral("<h2>Тема: Доставка &lt;срочно&gt;</h2>")));
    EXPECT_TRUE(Page.contains(QStringLiteral("<font color=\"#9E9E9E\">01.02.2024 10:00:00</font>")));
    const int Thanks = Page.indexOf(QStringLiteral("Спасибо"));
    const int Tomorrow = Page.indexOf(QStringLiteral("Завтра"));
    const int Question = Page.indexOf(QStringLiteral("Когда привезут?"));
    // indexOf gives -1 for a missing text. With Thanks found, the two comparisons below also prove
    // that the others were found.
    ASSERT_GE(Thanks, 0);
    EXPECT_LT(Thanks, Tomorrow);
    EXPECT_LT(Tomorrow, Question);
    EXPECT_FALSE(Page.contains(QStringLiteral("Чужой вопрос")));
    // The question and the thanks are the customer's; the reply alone carries the supplier's name.
    EXPECT_EQ(Page.count(QStringLiteral("<b>Вы</b>")), 2);
    EXPECT_EQ(Page.count(QStringLiteral("<b>Отдел продаж</b>")), 1);
    EXPECT_TRUE(BuildTicketPage(Other).contains(QStringLiteral("Чужой вопрос")));
    // An id with no ticket gives an empty page.
    EXPECT_EQ(BuildTicketPage(12345), QString());
}

TEST_F(TicketStoreTest, ReceiversOfferedAreThoseSelected)
{
    // The third value is the select flag: the archive has 0 and must be left out.
    Server.Support().SetReceivers({{"1", "Отдел продаж", "1"}, {"2", "Архив", "0"}, {"3", "Бухгалтерия", "1"}});
    auto Request = NewTicketReceiverRequest();
    ASSERT_TRUE(Request->Execute());
    const auto Answer = ServerAnswer(*Request, QStringLiteral("get_ticket_receiver"));
    ASSERT_TRUE(Answer);
    const auto Receivers = TicketReceivers(*Answer);
    ASSERT_EQ(Receivers.size(), 2u);
    EXPECT_EQ(Receivers[0].Id, QStringLiteral("1"));
    EXPECT_EQ(Receivers[1].Name, QStringLiteral("Бухгалтерия"));
    const auto Logged = Server.Log().back();
    EXPECT_EQ(Logged.FieldNames(), (std::vector<std::string>{"task", "pass", "dev_id", "dev_token"}));

    // Odd answers must not fail: a text in place of the list gives no receivers, and in a list the
    // bare 1 is passed over while select and id are accepted as numbers.
    EXPECT_TRUE(TicketReceivers(Json{{"ticket_receiver", "none"}}).empty());
    EXPECT_TRUE(TicketReceivers(Json{{"ticket_receiver", Json::array({1, Json{{"select", 1}, {"id", 4}}})}}).size() ==
                1);
}

TEST_F(TicketStoreTest, ReplyCarriesTheTicketsServerIdAndReceiverAndIsStoredUnderIt)
{
    Server.Support().SetReceivers({{"1", "Отдел продаж", "1"}, {"2", "Бухгалтерия", "1"}});
    const int Ticket = AddTicketPost(5001, 0, 2, QStringLiteral("Бухгалтерия"), QStringLiteral("T-5001"),
                                     QStringLiteral("Счёт"), QStringLiteral("Нужен счёт"), QString());
    TTicketMessage Reply;
    // The local id is for the stored row, the server's id for the request: parent_id is sent as
    // 5001, but fparent_id holds Ticket.
    Reply.TicketId = Ticket;
    Reply.ParentSyncId = 5001;
    Reply.Receiver = {QStringLiteral("2"), QStringLiteral("Бухгалтерия")};
    Reply.CustomerId = QStringLiteral("42");
    Reply.Text = QStringLiteral("Ещё вопрос;\n\"вторая\" строка");
    auto Request = NewTicketCreateRequest(Reply);
    ASSERT_TRUE(Request->Execute());
    const auto Answer = ServerAnswer(*Request, QStringLiteral("ticket_create"));
    ASSERT_TRUE(Answer);
    // A refusal also arrives as an answer, so error_text has to be looked at separately.
    ASSERT_FALSE(Answer->contains("error_text")) << Answer->dump();

    const auto Sent = Server.Log().back();
    EXPECT_EQ(Sent.FieldNames(),
              (std::vector<std::string>{"task", "pass", "dev_id", "dev_token", "parent_id", "receiver_id",
                                        "customer_id", "ticket_theme", "ticket_text"}));
    EXPECT_EQ(Sent.Field("parent_id"), "5001");
    EXPECT_EQ(Sent.Field("receiver_id"), "2");
    EXPECT_EQ(Sent.Field("customer_id"), "42");
    EXPECT_EQ(Sent.Field("ticket_text"), "Ещё вопрос;\n\"вторая\" строка");

    const int Post = StoreTicketPost(*Answer, Reply);
    // %1 occurs twice and the first arg fills both with the server's id, once as fsync_id and once
    // in the ticket number; the second arg fills %2 with the local parent id.
    EXPECT_EQ(RawValue(OrdersDBFile, QString("select fsync_id, fparent_id, freceiver_id, freceiver_name, "
                                             "fticket_number, fticket_text from ticket_post where _id=%1")
                                         .arg(Post)),
              QStringLiteral("%1|%2|2|Бухгалтерия|T-%1|Ещё вопрос;\n\"вторая\" строка")
                  .arg(Server.Support().Tickets().back().TicketId)
                  .arg(Ticket));
}

TEST_F(TicketStoreTest, NewTicketSendsParentZeroAndAServerIdThatIsNoNumberIsStoredAsMinusOne)
{
    // TicketId isn't set, and that makes this a new ticket.
    TTicketMessage Message;
    Message.ParentSyncId = 99; // ignored for a new ticket
    Message.Receiver = {QStringLiteral("1"), QStringLiteral("Отдел продаж")};
    Message.Theme = QStringLiteral("Тема");
    Message.Text = QStringLiteral("Текст");
    auto Request = NewTicketCreateRequest(Message);
    ASSERT_TRUE(Request->Execute());
    EXPECT_EQ(Server.Log().back().Field("parent_id"), "0");

    // A hand-made answer: abc can't be read as a number and becomes -1, while the numeric 17 is
    // taken as the ticket number.
    const int Post = StoreTicketPost(Json{{"ticket_id", "abc"}, {"ticket_num", 17}}, Message);
    EXPECT_EQ(RawValue(OrdersDBFile, QString("select fsync_id, fparent_id, fticket_number, fticket_theme from "
                                             "ticket_post where _id=%1")
                                         .arg(Post)),
              QStringLiteral("-1|0|17|Тема"));
}

TEST_F(TicketStoreTest, AWrongTokenIsRefusedWithAnErrorText)
{
    // Replaces the token of the registered device, which SetUp stored.
    AppConst->SetSessionId(QStringLiteral("stale"));
    auto Request = NewTicketReceiverRequest();
    // Execute still succeeds, because the refusal comes inside a valid answer.
    ASSERT_TRUE(Request->Execute());
    const auto Answer = ServerAnswer(*Request, QStringLiteral("get_ticket_receiver"));
    ASSERT_TRUE(Answer);
    EXPECT_EQ(AnswerText(*Answer, "error_text"), QStringLiteral("Неверный токен устройства"));
}

} // namespace
