// Tests of order sending against the exchange server on 127.0.0.1: the whole road from a cart to a numbered order,
// device registration first, every server fault (nothing marked sent that the server did not confirm), a repeat
// after a lost answer recognised by the order's upload id, a duplicate number, a cancelled send and bonus debits.
#include "ExchangeServer.h"
#include "TestWait.h"
#include "core/uConst.h"
#include "core/uOrderSend.h"
#include "core/uOrdersData.h"
#include "support/http_test_support.h"
#include "support/localdb_fixture.h"

#include <QElapsedTimer>

using exchange::TExchangeServer;
using exchange::TFault;
using Json = nlohmann::ordered_json;

namespace
{

// Rule: an order counts as sent only when the answer gives it a number ("order_id" above 0 or an "order_number").
TEST(OrderAnswer, WhatTheServerSaidDecidesTheKind)
{
    struct Case {
        int Status;
        QString Body;
        TOrderAnswer::TKind Kind;
        QString Error; // expected error text (prefix)
        int SyncId;
        QString Number;
        QString Detail = {}; // the transport's words, beneath the message
    };
    const Case Cases[] = {
        {200, R"({"order_id":"17","order_number":"A-17"})", TOrderAnswer::Accepted, "", 17, "A-17"},
        {200, R"({"order_id":17})", TOrderAnswer::Accepted, "", 17, ""},
        {200, R"({"order_number":" 55 "})", TOrderAnswer::Accepted, "", 0, "55"},
        {200, R"({"order_id":"abc","order_number":"N1"})", TOrderAnswer::Accepted, "", 0, "N1"},
        {200, R"({"error_msg":"Нет такого клиента"})", TOrderAnswer::Refused, "Нет такого клиента", 0, ""},
        {200, R"({"error_text":"Неверный ключ","order_id":3})", TOrderAnswer::Refused, "Неверный ключ", 0, ""},
        {200, R"({"error_msg":""})", TOrderAnswer::Refused, "Сервер отказался принять заказ.", 0, ""},
        {200, "{}", TOrderAnswer::Unconfirmed, "Сервер не подтвердил прием заказа", 0, ""},
        {200, "", TOrderAnswer::Unconfirmed, "Сервер не подтвердил прием заказа", 0, ""},
        {200, R"({"order_id":0,"order_number":""})", TOrderAnswer::Unconfirmed, "Сервер не подтвердил", 0, ""},
        {200, R"({"order_id":-5})", TOrderAnswer::Unconfirmed, "Сервер не подтвердил", 0, ""},
        {200, "<html>Fatal error</html>", TOrderAnswer::Unconfirmed, "<html>Fatal error</html>", 0, ""},
        {200, "[1,2]", TOrderAnswer::Unconfirmed, "[1,2]", 0, ""},
        {500, "500 Internal Server Error", TOrderAnswer::Unconfirmed, "Ошибка соединения с сервером.", 0, "",
         "500 Internal Server Error"},
        {0, "7 Couldn't connect", TOrderAnswer::Unconfirmed, "Ошибка соединения с сервером.", 0, "",
         "7 Couldn't connect"},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Body.toStdString());
        const TOrderAnswer Answer = ReadOrderAnswer(C.Status, C.Body);
        EXPECT_EQ(Answer.Kind, C.Kind);
        if (C.Error.isEmpty())
            EXPECT_TRUE(Answer.ErrorText.isEmpty()) << Answer.ErrorText.toStdString();
        else
            EXPECT_TRUE(Answer.ErrorText.startsWith(C.Error)) << Answer.ErrorText.toStdString();
        // The message stays the program's own: the transport's (English) words go into the detail alone.
        EXPECT_EQ(Answer.Detail, C.Detail);
        if (!C.Detail.isEmpty())
            EXPECT_FALSE(Answer.ErrorText.contains(C.Detail));
        if (C.Kind == TOrderAnswer::Accepted) {
            EXPECT_EQ(Answer.SyncId, C.SyncId);
            EXPECT_EQ(Answer.Number, C.Number);
        }
    }
}

// The answer goes through the reader every server answer goes through: an answer nested far deeper than any real one
// leaves no crash and no order taken for sent, and a number followed by a NUL byte and garbage is no confirmation
// (the plain parser takes the NUL byte for the end of the text).
TEST(OrderAnswer, AHostileAnswerIsNoConfirmation)
{
    const char Cut[] = "{\"order_number\":\"N-1\"}\0<b>Fatal error</b>";
    EXPECT_EQ(ReadOrderAnswer(200, QString::fromUtf8(Cut, sizeof(Cut) - 1)).Kind, TOrderAnswer::Unconfirmed);
    constexpr int Levels = 100000;
    for (const char *Open : {"[", "{\"a\":"}) {
        SCOPED_TRACE(Open);
        QString Deep;
        for (int I = 0; I < Levels; ++I)
            Deep += QLatin1String(Open);
        EXPECT_EQ(ReadOrderAnswer(200, Deep).Kind, TOrderAnswer::Unconfirmed);
    }
    // A deep member is left out; the rest of the answer still counts.
    const TOrderAnswer Closed =
        ReadOrderAnswer(200, R"({"order_number":"N-1","x":)" + QString(Levels, '[') + QString(Levels, ']') + "}");
    EXPECT_EQ(Closed.Kind, TOrderAnswer::Accepted);
    EXPECT_EQ(Closed.Number, "N-1");
}

class OrderSendTest : public TLocalDbTest
{
protected:
    void SetUp() override
    {
        TLocalDbTest::SetUp();
        AppConst->LoadLocalConst();
        Server.Start();
        AppConst->SetServerAddress(QString::fromStdString(Server.BaseUrl()));
        AppConst->SetServerKey(QStringLiteral("demo-key"));
        AppConst->SetDeviceUid(QStringLiteral("UID-ORDERS"));
        AppConst->SetDeviceId(0);
        RawExec(OrdersDBFile, {"INSERT INTO customer (_id, fnumber, fname, femail, fsync_id, fbonuses) VALUES "
                               "(5, 'K-5', 'Иванов', 'i@example.com', '77', 250)"});
    }
    void TearDown() override
    {
        StopRequestThreads();
        WaitWhile([] { return RequestThreadCount() > 0; }, 10, 500);
    }

    // A new order of customer 5 made from the first cart holding Lines lines.
    static int MakeOrder(int Lines = 2)
    {
        for (int Product = 1; Product <= Lines; ++Product)
            AddProductToCart(false, Product, -1, QString("N-%1").arg(Product), "", QString("Товар %1").arg(Product), "",
                             "", "", 0, "", 1, 10, 12.5, Product, 3);
        return CreateOrderFromCart(-1, 5, "FSTATE");
    }

    // Runs one send to its end.
    TOrderSendResult Send(int OrderId, int Delay = 0, bool Bonuses = false, int Timeout = 0)
    {
        std::optional<TOrderSendResult> Result;
        TOrderSend Sender(OrderId, [&Result](const TOrderSendResult &Done) { Result = Done; });
        if (Timeout > 0)
            Sender.SetTimeout(Timeout);
        Sender.SetUploadDelay(Delay);
        Sender.SetBonusesEnabled(Bonuses);
        Sender.Start();
        EXPECT_TRUE(WaitUntil([&] { return Result.has_value(); }));
        EXPECT_FALSE(Sender.Running());
        return Result.value_or(TOrderSendResult{});
    }

    static QString OrderRow(int OrderId)
    {
        return RawValue(OrdersDBFile,
                        QString("select fstate_id, fnumber, ifnull(fsync_id,''), fupload_state from customer_order "
                                "where _id=%1")
                            .arg(OrderId));
    }

    std::vector<exchange::TLoggedRequest> Uploads() const
    {
        std::vector<exchange::TLoggedRequest> Found;
        for (const auto &Entry : Server.Log())
            if (Entry.Task == "order_create")
                Found.push_back(Entry);
        return Found;
    }

    TExchangeServer Server;
};

TEST_F(OrderSendTest, FirstSendRegistersThenUploadsAfterItsDelayAndTheOrderIsNumbered)
{
    const int OrderId = MakeOrder(2);
    QElapsedTimer Clock;
    Clock.start();
    const TOrderSendResult Result = Send(OrderId, TOrderSend::DefaultUploadDelay);
    EXPECT_GE(Clock.elapsed(), TOrderSend::DefaultUploadDelay);

    ASSERT_TRUE(Result.Succeeded) << Result.Text.toStdString();
    EXPECT_EQ(Result.Title, "Заказ успешно отправлен.");
    EXPECT_EQ(Result.Text, "Номер заказа: 10001");
    EXPECT_EQ(Result.OrderNumber, "10001");
    const auto Log = Server.Log();
    ASSERT_EQ(Log.size(), 2u);
    EXPECT_EQ(Log[0].Task, "device_register");
    EXPECT_EQ(Log[1].Task, "order_create");
    EXPECT_EQ(Log[1].FieldNames(), (std::vector<std::string>{"task", "pass", "jsondata"}));
    EXPECT_GT(AppConst->DeviceId(), 0);

    // What the server took: the order's lines, and the header with the device and the order's own upload id.
    const auto Received = Server.Orders().Orders();
    ASSERT_EQ(Received.size(), 1u);
    const Json &Header = Received[0].Document["header"][0];
    EXPECT_EQ(Header["customer_id"], "77");
    EXPECT_EQ(Header["device_id"], AppConst->DeviceId());
    EXPECT_EQ(Received[0].Uid, RawValue(OrdersDBFile, "select fupload_uid from customer_order").toStdString());
    EXPECT_EQ(Received[0].Uid.size(), 36u);
    EXPECT_EQ(Received[0].Document["products"].size(), 2u);
    EXPECT_EQ(Received[0].Document["products"][1]["amount"], "25");

    // Sent: number and server id stored, state 1 with its history row, upload confirmed.
    EXPECT_EQ(OrderRow(OrderId), "1|10001|1|0");
    EXPECT_EQ(RawValue(OrdersDBFile, QString("select count(*) from customer_order_state_history where forder_id=%1 and "
                                             "forder_state_id=1")
                                         .arg(OrderId)),
              "1");

    // The next send skips the registration.
    const int Second = MakeOrder(1);
    EXPECT_TRUE(Send(Second).Succeeded);
    EXPECT_EQ(Server.Log().back().Task, "order_create");
    EXPECT_EQ(Server.Log().size(), 3u);
    EXPECT_EQ(OrderRow(Second), "1|10002|2|0");
}

// Every fault leaves the order unsent; where the upload may have reached the server the order is marked so that
// the next send asks first.
TEST_F(OrderSendTest, ServerFaultsNeverMarkTheOrderSent)
{
    AppConst->SetDeviceId(Server.RegisterDevice("UID-ORDERS", "WINDOWS"));
    struct Case {
        const char *Name;
        TFault Fault;
        size_t StoredOnServer;
        bool MayBeOnServer;
        QString Text;        // the start of the error text
        QString Detail = {}; // the start of the transport's words beneath it
    };
    TFault CutAnswer;
    CutAnswer.DropAfter = 0; // the order is taken, the answer breaks off after its headers
    TFault NoAnswer;
    NoAnswer.Drop = true;
    TFault Failed;
    Failed.Status = 500;
    TFault Garbage;
    Garbage.Body = "<b>Warning</b>: mysql_connect()";
    TFault Empty;
    Empty.Body = "{}";
    TFault Refusal;
    Refusal.Body = R"({"error_msg":"Клиент заблокирован"})";
    TFault Late;
    Late.DelayMs = 2000;
    Late.Status = 504; // long after the client gave up
    const Case Cases[] = {
        {"cut answer", CutAnswer, 1, true, "Ошибка соединения с сервером. Сервер не ответил: соединение прервано.",
         "18 "},
        {"no answer", NoAnswer, 0, true, "Ошибка соединения с сервером. Сервер не ответил: соединение прервано.",
         "52 "},
        {"status 500", Failed, 0, true, "Ошибка соединения с сервером. Сервер ответил ошибкой 500.",
         "500 Internal Server Error"},
        {"time-out", Late, 0, true, "Ошибка соединения с сервером. Сервер не ответил за 0.5 с.", "28 "},
        {"garbage", Garbage, 0, true, "<b>Warning</b>: mysql_connect()"},
        {"empty object", Empty, 0, true, "Сервер не подтвердил прием заказа"},
        {"refusal", Refusal, 0, false, "Клиент заблокирован"},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        Server.Orders().Clear();
        Server.SetFault("order_create", C.Fault);
        const int OrderId = MakeOrder(1);
        const TOrderSendResult Result = Send(OrderId, 0, false, 500);
        EXPECT_FALSE(Result.Succeeded);
        EXPECT_EQ(Result.Title, "Ошибка отправки.");
        EXPECT_TRUE(Result.Text.startsWith(C.Text)) << Result.Text.toStdString();
        EXPECT_TRUE(Result.Detail.startsWith(C.Detail)) << Result.Detail.toStdString();
        EXPECT_TRUE(Result.OrderNumber.isEmpty());
        EXPECT_EQ(Result.MayBeOnServer, C.MayBeOnServer);
        EXPECT_EQ(OrderRow(OrderId), QString("0|||%1").arg(C.MayBeOnServer ? 1 : 0));
        EXPECT_EQ(OrderUploadState(OrderId),
                  C.MayBeOnServer ? TOrderUploadState::Unconfirmed : TOrderUploadState::NotSent);
        EXPECT_EQ(Server.Orders().Orders().size(), C.StoredOnServer);
    }
}

TEST_F(OrderSendTest, AServerThatCannotBeReachedGotNothing)
{
    httptest::TRefusingPort Refusing;
    AppConst->SetDeviceId(7);
    AppConst->SetServerAddress(QString("http://127.0.0.1:%1/").arg(Refusing.Port()));
    const int OrderId = MakeOrder(1);
    const TOrderSendResult Result = Send(OrderId);
    EXPECT_FALSE(Result.Succeeded);
    EXPECT_TRUE(Result.Text.startsWith(QString("Ошибка соединения с сервером. Сервер 127.0.0.1 отказал в соединении.")))
        << Result.Text.toStdString();
    // libcurl's words are the detail beneath the Russian message.
    EXPECT_TRUE(Result.Detail.startsWith("7 ")) << Result.Detail.toStdString();
    EXPECT_FALSE(Result.Text.contains(Result.Detail));
    EXPECT_FALSE(Result.MayBeOnServer);
    EXPECT_EQ(OrderRow(OrderId), "0|||0");
}

TEST_F(OrderSendTest, ARepeatAfterALostAnswerIsRecognisedByTheServer)
{
    AppConst->SetDeviceId(Server.RegisterDevice("UID-ORDERS", "WINDOWS"));
    const int OrderId = MakeOrder(2);
    TFault CutAnswer;
    CutAnswer.DropAfter = 0;
    Server.SetFault("order_create", CutAnswer);
    const TOrderSendResult Lost = Send(OrderId);
    EXPECT_FALSE(Lost.Succeeded);
    EXPECT_TRUE(Lost.MayBeOnServer);
    EXPECT_EQ(OrderUploadState(OrderId), TOrderUploadState::Unconfirmed);
    ASSERT_EQ(Server.Orders().Orders().size(), 1u);

    // A later failure that never reached the server keeps the earlier doubt.
    TFault Refusal;
    Refusal.Body = R"({"error_msg":"Сервер занят"})";
    Server.SetFault("order_create", Refusal);
    const TOrderSendResult Busy = Send(OrderId);
    EXPECT_FALSE(Busy.Succeeded);
    EXPECT_TRUE(Busy.MayBeOnServer);
    EXPECT_EQ(OrderUploadState(OrderId), TOrderUploadState::Unconfirmed);

    Server.ClearFaults();
    const TOrderSendResult Repeated = Send(OrderId);
    ASSERT_TRUE(Repeated.Succeeded) << Repeated.Text.toStdString();
    const auto Received = Server.Orders().Orders();
    ASSERT_EQ(Received.size(), 1u); // the server made no second order
    EXPECT_EQ(Received[0].Uploads, 2);
    EXPECT_EQ(Repeated.OrderNumber, QString::fromStdString(Received[0].Number));
    EXPECT_EQ(OrderRow(OrderId), QString("1|%1|1|0").arg(Repeated.OrderNumber));
    // Every upload of the order carried the same id.
    const auto Sent = Uploads();
    ASSERT_EQ(Sent.size(), 3u);
    for (const auto &Entry : Sent)
        EXPECT_EQ(Json::parse(Entry.Field("jsondata"))["header"][0]["order_uid"], Received[0].Uid);
}

TEST_F(OrderSendTest, ANumberThatAnotherOrderHoldsIsNotTaken)
{
    AppConst->SetDeviceId(Server.RegisterDevice("UID-ORDERS", "WINDOWS"));
    const int First = MakeOrder(1);
    ASSERT_TRUE(Send(First).Succeeded);
    Server.Orders().SetForcedNumber("10001");
    const int Second = MakeOrder(1);
    const TOrderSendResult Result = Send(Second);
    EXPECT_FALSE(Result.Succeeded);
    EXPECT_TRUE(Result.Text.contains("«10001»")) << Result.Text.toStdString();
    EXPECT_TRUE(Result.MayBeOnServer);
    EXPECT_EQ(OrderRow(Second), "0|||1");
    EXPECT_EQ(OrderRow(First), "1|10001|1|0");
}

TEST_F(OrderSendTest, ASendCancelledBeforeItsUploadWentOutSendsNothing)
{
    AppConst->SetDeviceId(Server.RegisterDevice("UID-ORDERS", "WINDOWS"));
    const int OrderId = MakeOrder(1);
    bool Reported = false;
    {
        TOrderSend Sender(OrderId, [&Reported](const TOrderSendResult &) { Reported = true; });
        Sender.SetUploadDelay(5000);
        Sender.Start();
        ASSERT_EQ(RequestThreadCount(), 1);
        Sender.Cancel();
        // The thread ends at once: the cancel cut its start delay short.
        EXPECT_TRUE(WaitWhile([] { return RequestThreadCount() > 0; }, 10, 300));
    }
    EXPECT_FALSE(Server.WaitForRequests(1, 200));
    EXPECT_FALSE(Reported);
    EXPECT_EQ(OrderRow(OrderId), "0|||0");

    // Freeing the sender cancels it too.
    {
        TOrderSend Sender(OrderId, [&Reported](const TOrderSendResult &) { Reported = true; });
        Sender.SetUploadDelay(5000);
        Sender.Start();
    }
    EXPECT_TRUE(WaitWhile([] { return RequestThreadCount() > 0; }, 10, 300));
    EXPECT_TRUE(Server.Log().empty());
    EXPECT_FALSE(Reported);
}

TEST_F(OrderSendTest, RegistrationFailuresEndTheSendWithAReason)
{
    struct Case {
        const char *Name;
        TFault Fault;
        QString Text;
    };
    TFault Refused;
    Refused.Body = R"({"error_text":"Регистрация закрыта"})";
    TFault NoId;
    NoId.Body = R"({"device_id":"x"})";
    TFault NotJson;
    NotJson.Body = "oops";
    TFault Failed;
    Failed.Status = 503;
    const Case Cases[] = {
        {"refused", Refused, "Регистрация закрыта"},
        {"no device id", NoId, "Не удалось зарегистрировать устройство на сервере."},
        {"not json", NotJson, "Не удалось зарегистрировать устройство на сервере."},
        {"status 503", Failed, "Ошибка соединения с сервером. Сервер ответил ошибкой 503."},
    };
    const int OrderId = MakeOrder(1);
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        Server.SetFault("device_register", C.Fault);
        const TOrderSendResult Result = Send(OrderId);
        EXPECT_FALSE(Result.Succeeded);
        EXPECT_TRUE(Result.Text.startsWith(C.Text)) << Result.Text.toStdString();
        EXPECT_FALSE(Result.MayBeOnServer);
        EXPECT_EQ(AppConst->DeviceId(), 0);
    }
    EXPECT_TRUE(Uploads().empty());
    EXPECT_EQ(OrderRow(OrderId), "0|||0");
}

TEST_F(OrderSendTest, BonusesAreDebitedOnlyWhenOnAndNeverBelowZero)
{
    AppConst->SetDeviceId(Server.RegisterDevice("UID-ORDERS", "WINDOWS"));
    const int Off = MakeOrder(1);
    RawExec(OrdersDBFile, {QString("UPDATE customer_order SET fdebit_bonuses=100 WHERE _id=%1").arg(Off)});
    ASSERT_TRUE(Send(Off, 0, false).Succeeded);
    EXPECT_EQ(RawValue(OrdersDBFile, "select fbonuses from customer where _id=5"), "250.0");

    const int On = MakeOrder(1);
    RawExec(OrdersDBFile, {QString("UPDATE customer_order SET fdebit_bonuses=300 WHERE _id=%1").arg(On)});
    std::optional<TOrderSendResult> Result;
    int Customer = 0;
    double Balance = -1;
    TOrderSend Sender(On, [&Result](const TOrderSendResult &Done) { Result = Done; });
    Sender.SetUploadDelay(0);
    Sender.SetBonusesEnabled(true);
    Sender.OnBonusesChanged = [&](int Id, double Value) {
        Customer = Id;
        Balance = Value;
    };
    Sender.Start();
    ASSERT_TRUE(WaitUntil([&] { return Result.has_value(); }));
    ASSERT_TRUE(Result->Succeeded);
    EXPECT_EQ(Customer, 5);
    EXPECT_EQ(Balance, 0.0);
    EXPECT_EQ(RawValue(OrdersDBFile, "select fbonuses from customer where _id=5"), "0.0");

    RawExec(OrdersDBFile, {"UPDATE customer SET fbonuses=100.1", "UPDATE customer_order SET fdebit_bonuses=0.3"});
    EXPECT_EQ(DebitOrderBonuses(On, Balance), 5);
    EXPECT_EQ(Balance, 99.8); // on money: no 99.79999999999998
    RawExec(OrdersDBFile, {"UPDATE customer_order SET fdebit_bonuses=0"});
    EXPECT_EQ(DebitOrderBonuses(On, Balance), 0);
}

} // namespace
