// Storing the device's waiting events: a whole batch is one transaction (a commit per event made ten thousand events
// take most of a minute), an event the database refuses is undone alone, and an event repeated within the batch is
// stored once.
#include "core/uConst.h"
#include "core/uFreshenSync.h"
#include "core/uOrdersData.h"
#include "support/localdb_fixture.h"

#include <atomic>
#include <sqlite3.h>

namespace
{

using Json = nlohmann::ordered_json;

std::atomic<int> Commits{0};

int CountCommit(void *)
{
    ++Commits;
    return 0;
}

int WatchCommits(sqlite3 *Db, const char **, const sqlite3_api_routines *)
{
    sqlite3_commit_hook(Db, CountCommit, nullptr);
    return SQLITE_OK;
}

// Every connection opened while it lives counts its commits.
class TCommitCounter
{
public:
    TCommitCounter()
    {
        Commits = 0;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(WatchCommits));
    }
    ~TCommitCounter() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(WatchCommits)); }
    int Count() const { return Commits; }
};

Json OrderState(int Order, const char *State, int Minute)
{
    return Json{
        {"sync_type", "100"},        {"order_id", Order},
        {"status_name", State},      {"comment", ""},
        {"sync_date", "02.02.2026"}, {"sync_time", QString("10:%1:00").arg(Minute, 2, 10, QChar('0')).toStdString()}};
}

Json TicketReply(int Id, int Ticket, const char *Text)
{
    return Json{{"sync_type", "101"},  {"ticket_id", Id},           {"parent_id", Ticket},
                {"status", 2},         {"receiver_id", 5},          {"receiver_name", "Менеджер"},
                {"ticket_text", Text}, {"sync_date", "03.03.2026"}, {"sync_time", "12:00:00"}};
}

Json OrderFile(int Order, int Id)
{
    return Json{{"sync_type", "102"}, {"order_id", Order},         {"download_id", Id},      {"filename", "Счёт.pdf"},
                {"filesize", 1000},   {"sync_date", "03.03.2026"}, {"sync_time", "12:00:00"}};
}

class FreshenSyncTest : public TLocalDbTest
{
protected:
    void SetUp() override
    {
        TLocalDbTest::SetUp();
        TAppConst c;
        c.LoadLocalConst(); // creates the local database at the newest schema version
        AddProductToCart(false, 10, -1, "A-1", "", "Товар", "", "", "", 0, "", 1, 10, 10, 2, 5);
        MarkOrderSent(CreateOrderFromCart(-1, 0, "fstate"), 777, "З-7");
        Ticket = AddTicketPost(300, 0, 5, "Менеджер", "T-1", "Тема", "Вопрос", "");
    }
    QString Count(const QString &Table) const { return RawValue(OrdersDBFile, "select count(*) from " + Table); }
    int Ticket = 0;
};

TEST_F(FreshenSyncTest, ABatchOfEventsIsStoredInOneTransaction)
{
    Json Events = Json::array();
    for (int I = 0; I < 400; ++I) {
        Events.push_back(OrderState(777, I % 2 ? "Отгружен" : "Собран", I % 60));
        Events.push_back(TicketReply(1000 + I, 300, "Ответ"));
        Events.push_back(OrderFile(777, 5000 + I));
    }
    TCommitCounter Counter;
    const TSyncResult Result = StoreSyncEvents(Events);
    EXPECT_EQ(Counter.Count(), 1);
    // The state changes repeat after sixty: each of the first sixty is stored, the others are repeats.
    EXPECT_EQ(Result.Stored, 860);
    EXPECT_EQ(Result.Repeated, 340);
    EXPECT_EQ(Result.Skipped, 0);
    EXPECT_TRUE(Result.OrderStates && Result.TicketPosts && Result.OrderFiles);
    EXPECT_EQ(Count("ticket_post"), "401");
    EXPECT_EQ(Count("customer_order_files"), "400");
}

TEST_F(FreshenSyncTest, AnEventTheDatabaseRefusesIsUndoneAloneAndRepeatsAreStoredOnce)
{
    // The reply marks its ticket before it is inserted: the refused one must leave no such mark.
    const QString Mark = QString("select fticket_status, fsync_state from ticket_post where _id=%1").arg(Ticket);
    const QString Before = RawValue(OrdersDBFile, Mark);
    RawExec(OrdersDBFile, {"CREATE TRIGGER refuse BEFORE INSERT ON ticket_post WHEN new.fticket_text = 'отказ' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"});
    const Json Events = {TicketReply(301, 300, "отказ"),
                         OrderFile(777, 17),
                         OrderFile(777, 17),
                         OrderState(777, "Отгружен", 5),
                         OrderState(777, "Отгружен", 5),
                         Json{{"sync_type", "102"}, {"order_id", 777}, {"download_id", 18}, {"filename", "../x.pdf"}}};
    const TSyncResult Result = StoreSyncEvents(Events);
    EXPECT_EQ(Result.Stored, 2);
    EXPECT_EQ(Result.Repeated, 2);
    EXPECT_EQ(Result.Skipped, 2);
    EXPECT_TRUE(Result.OrderFiles);
    EXPECT_FALSE(Result.TicketPosts);
    EXPECT_EQ(RawValue(OrdersDBFile, Mark), Before);
    EXPECT_EQ(Count("ticket_post"), "1");
    EXPECT_EQ(Count("customer_order_files"), "1");
    EXPECT_EQ(RawValue(OrdersDBFile, "select count(*) from customer_order_state_history where fdate_added = "
                                     "'02.02.2026 10:05:00'"),
              "1");
}

} // namespace
