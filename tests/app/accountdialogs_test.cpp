// Tests of the login, registration, password recovery and customer card windows against the local exchange server:
// the enabling rules, the e-mail check, answers of every kind (error, garbage, no answer, a window closed while its
// request runs), registration with the device registration first and the optional rows, and the local card.
#include "ExchangeServer.h"
#include "app/dialogs/uCustomerAuthValidate.h"
#include "app/dialogs/uCustomerDetail.h"
#include "app/dialogs/uCustomerForgotten.h"
#include "app/dialogs/uCustomerLogin.h"
#include "app/dialogs/uCustomerRegister.h"
#include "controls/uEditBtnEx.h"
#include "controls/usHtmlLabel.h"
#include "core/uCipher.h"
#include "core/uConst.h"
#include "core/uCustomer.h"
#include "core/uNativeSQLLite3.h"
#include "core/uOrdersData.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "support/catalog_fixture.h"
#include "support/modal_answer.h"

namespace
{

using Json = nlohmann::ordered_json;

// Drives the account windows as a user would, by filling in fields and triggering actions, and
// checks what they send, show and store. The fixture gives each test a running server with one
// customer, number 77, and a logged-out program pointed at it. Tests make the server fail or
// answer late through SetFault, collect message boxes in TModalAnswer and run events with WaitFor
// until an answer has been handled. The server's log then shows which tasks went out and in what
// order; an empty log shows that nothing was sent.
class AccountDialogs : public TCatalogTest
{
protected:
    void SetUp() override
    {
        TCatalogTest::SetUp();
        AppConst->LoadLocalConst();
        // The customer object is reached through a global function, so what an earlier test left
        // in it is dropped and the login ended before a window can see it.
        FreeCustomer();
        GetCustomer()->Logout();
        exchange::TServerOptions Options;
        // The server gets the key the program itself uses, which is why the constants are loaded
        // before this line.
        Options.Key = AppConst->ServerKey().toStdString();
        Server = std::make_unique<exchange::TExchangeServer>(Options);
        Server->Start();
        // The address is taken from the server once it runs and handed to the program, so the
        // windows opened later send their requests here.
        AppConst->SetServerAddress(QString::fromStdString(Server->BaseUrl()));
        Server->Customers().Clear();
        Server->Customers().AddCustomer(Json{{"customer_id", 77},
                                             {"password", "demo"},
                                             {"dealer_id", 0},
                                             {"customer",
                                              {{"number", "C-0077"},
                                               {"name", "Иванов Иван"},
                                               {"email", "demo@example.com"},
                                               {"city", "Москва"},
                                               {"company", "ООО Ромашка"},
                                               {"right_locked", "0"}}}});
    }
    void TearDown() override
    {
        Server->Stop();
        FreeCustomer();
    }
    // Sets a local constant as the database keeps it and reads the constants again.
    void SetLocal(TLocalConst Id, const QString &Value, bool Enciphered)
    {
        // Enciphered must match how the constant is stored: the tests pass true for
        // RegistrationOff and false for the Required constants.
        AppConst->SetLocalValue(Id, Enciphered ? EncryptStoredText(Value) : Value);
        AppConst->LoadLocalConst();
    }
    // The task names in the order of the server's log, so that one comparison checks both which
    // requests came and their sequence.
    std::vector<std::string> Tasks() const
    {
        std::vector<std::string> Result;
        for (const auto &Entry : Server->Log())
            Result.push_back(Entry.Task);
        return Result;
    }

    std::unique_ptr<exchange::TExchangeServer> Server;
};

TEST_F(AccountDialogs, LoginWithAWrongAndThenTheRightPassword)
{
    TfCustomerLogin Window;
    Window.show();
    TModalAnswer Answer;
    EXPECT_FALSE(Window.aLogin->isEnabled());
    // The capitals are deliberate: the server knows this address in lower case, and the login
    // below must succeed all the same and store the lower-case form.
    Window.eLogin->SetText("Demo@Example.com");
    EXPECT_FALSE(Window.aLogin->isEnabled()) << "both fields are needed";
    Window.ePass->SetText("wrong");
    ASSERT_TRUE(Window.aLogin->isEnabled());
    Window.aLogin->trigger();
    EXPECT_FALSE(Window.aLogin->isEnabled()) << "nothing is sent twice while the request runs";
    // The answer arrives through the event loop, so the test has to run events here. The messages
    // are not cleared between the two attempts, hence a count of 1 now and 2 after the second.
    ASSERT_TRUE(WaitFor([&] { return Answer.Messages.size() == 1; }));
    EXPECT_EQ(Answer.Messages[0], "Неверный логин или пароль");
    EXPECT_TRUE(Window.isVisible());
    EXPECT_FALSE(IsCustomerLoggedIn());

    Window.ePass->SetText("demo");
    Window.aLogin->trigger();
    ASSERT_TRUE(WaitFor([&] { return Answer.Messages.size() == 2; }));
    EXPECT_EQ(Answer.Messages[1], "Успешная авторизация");
    EXPECT_TRUE(Window.LoggedIn());
    EXPECT_FALSE(Window.isVisible());
    EXPECT_TRUE(IsCustomerLoggedIn());
    EXPECT_EQ(GetCustomer()->Email(), "demo@example.com");
    const auto Log = Server->Log();
    // One entry for the refused attempt and one for the accepted; entry 1 is the accepted one.
    // Comparing the field names as a vector checks their order too.
    ASSERT_EQ(Log.size(), 2u);
    EXPECT_EQ(Log[1].FieldNames(),
              (std::vector<std::string>{"task", "pass", "dev_id", "auth_mode", "email", "password"}));
    EXPECT_EQ(Log[1].Field("auth_mode"), "1");
}

TEST_F(AccountDialogs, AnEmailThatIsNoAddressIsRefusedWithoutARequest)
{
    TfCustomerLogin Window;
    Window.show();
    TModalAnswer Answer;
    const char *Cases[] = {"ivan",
                           "ivan@",
                           "@example.com",
                           "ivan@example",
                           "ivan petrov@example.com",
                           "<ivan@example.com>",
                           "ivan@example.com; petr@example.com",
                           "ivan@@example.com",
                           "\"ivan\"@example.com"};
    // The password is filled in once for all cases: with an empty field the login action would be
    // disabled, and triggering a disabled action does nothing.
    Window.ePass->SetText("demo");
    for (const char *Email : Cases) {
        Answer.Messages.clear();
        Window.eLogin->SetText(QString::fromUtf8(Email));
        Window.aLogin->trigger();
        // The check is made without waiting, so the refusal has to come within the trigger itself.
        // Comparing the whole list also catches a second message for the same address.
        EXPECT_EQ(Answer.Messages, QStringList{"Не корректный email адрес"}) << Email;
    }
    EXPECT_TRUE(Server->Log().empty());
}

TEST_F(AccountDialogs, ServerFailuresAreShownAndTheWindowStaysOpen)
{
    const struct {
        const char *Name;
        exchange::TFault Fault;
        // A lone "?" stands for exactly one message of whatever wording.
        QString Expected; // the message's start; empty: no message
    } Cases[] = {
        {"server error status",
         {.Status = 500},
         "Ошибка соединения с сервером. Сервер ответил ошибкой 500. (500 Internal Server Error)"},
        {"connection dropped",
         {.Drop = true},
         "Ошибка соединения с сервером. Сервер не ответил: соединение прервано. (52 "},
        {"garbage", {.Body = std::string("<html>oops")}, ""},
        {"an object without a customer", {.Body = std::string("{\"customer_id\":\"5\"}")}, ""},
        {"a customer of the wrong kind", {.Body = std::string("{\"customer\":[1,2]}")}, "?"},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Faults and log belong to the server, which outlives the loop's windows, so each case
        // starts by dropping those of the case before.
        Server->ClearFaults();
        Server->ClearLog();
        Server->SetFault("customer_login", Case.Fault);
        TfCustomerLogin Window;
        Window.show();
        TModalAnswer Answer;
        Window.eLogin->SetText("demo@example.com");
        Window.ePass->SetText("demo");
        Window.aLogin->trigger();
        // Two of the cases show no message, so the wait is for the action instead: it is disabled
        // as soon as a request starts, and its return shows that the answer has been handled.
        ASSERT_TRUE(WaitFor([&] { return Window.aLogin->isEnabled(); })) << "enabled again after the answer";
        if (Case.Expected.isEmpty()) {
            EXPECT_TRUE(Answer.Messages.isEmpty()) << Answer.Messages.join('|').toStdString();
        } else {
            ASSERT_EQ(Answer.Messages.size(), 1);
            if (Case.Expected != "?")
                EXPECT_TRUE(Answer.Messages[0].startsWith(Case.Expected)) << Answer.Messages[0].toStdString();
        }
        EXPECT_TRUE(Window.isVisible());
        EXPECT_FALSE(Window.LoggedIn());
        EXPECT_FALSE(IsCustomerLoggedIn());
    }
}

TEST_F(AccountDialogs, ClosingTheWindowWhileItsRequestRunsDropsTheAnswer)
{
    // The delay keeps the answer back long enough for the window to be closed and destroyed first.
    Server->SetFault("customer_login", {.DelayMs = 300});
    {
        TfCustomerLogin Window;
        Window.show();
        Window.eLogin->SetText("demo@example.com");
        Window.ePass->SetText("demo");
        Window.aLogin->trigger();
        // The server holds the request when the user closes the window.
        ASSERT_TRUE(Server->WaitForRequests(1, 5000));
        Window.aClose->trigger(); // Esc
        EXPECT_FALSE(Window.isVisible());
    }
    // Created after the window is gone, so a message box found here could come from the late
    // answer alone.
    TModalAnswer Answer;
    // The request goes on after its window has closed. Once no request thread is left, one more
    // round of events delivers whatever the thread had queued; without it the checks below could
    // pass too early.
    ASSERT_TRUE(WaitFor([] { return RequestThreadCount() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Answer.Messages.isEmpty());
    EXPECT_FALSE(IsCustomerLoggedIn()) << "the answer of a closed window is not stored";
}

TEST_F(AccountDialogs, WithoutRegistrationTheLoginButtonSitsBetweenTheFields)
{
    // The value 1 switches registration off and hides its button; 0 shows the button again, so
    // both layouts are checked in one run.
    for (const int Off : {1, 0}) {
        SetLocal(TLocalConst::RegistrationOff, QString::number(Off), true);
        TfCustomerLogin Window;
        Window.show();
        // The positions are read only after pending events have run, so that the layout has placed
        // the widgets.
        QCoreApplication::processEvents();
        EXPECT_EQ(Window.bRegister->isVisible(), Off == 0);
        const QWidget *Row = Window.bLogin->parentWidget();
        const int LoginRight = Window.eLogin->geometry().right();
        const int PassLeft = Window.ePass->geometry().left();
        // The button's geometry is relative to its row, while the fields are measured in the
        // coordinates of the row's parent. Adding the row's position makes the two comparable.
        const QRect Button = Window.bLogin->geometry().translated(Row->pos());
        // With the login field ending at 100 and the password field starting at 141, for example,
        // the expected centre is 120 by integer division; the tolerance of 1 absorbs such
        // rounding. With registration on, the button ends flush with the login field.
        if (Off == 1)
            EXPECT_NEAR(Button.center().x(), (LoginRight + PassLeft) / 2, 1);
        else
            EXPECT_EQ(Button.right(), LoginRight);
    }
}

TEST_F(AccountDialogs, RegistrationRegistersTheDeviceFirstAndSendsTheShownRows)
{
    SetLocal(TLocalConst::RegistrationOff, "0", true);
    SetLocal(TLocalConst::RequiredCompany, "1", false);
    SetLocal(TLocalConst::RequiredPhone, "1", false);
    // A device number of 0 is the state before registration, the precondition for the extra device
    // request expected below.
    ASSERT_EQ(AppConst->DeviceId(), 0);
    TfCustomerRegister Window;
    Window.show();
    TModalAnswer Answer;
    ASSERT_NE(Window.ContactEntry("eCompany"), nullptr);
    ASSERT_NE(Window.ContactEntry("ePhone"), nullptr);
    // The INN row was not made required, so it has no entry; the request must still carry its
    // field.
    EXPECT_EQ(Window.ContactEntry("eInn"), nullptr);
    EXPECT_EQ(Window.ContactEntry("eCompany")->TextHint(), "ООО «Ромашка»");
    Window.eLogin->SetText("new@example.com");
    Window.ePass->SetText("secret");
    Window.ContactEntry("eCompany")->SetText("ООО Лютик");
    // Login, password and company are filled in by now, so the empty phone alone keeps the action
    // disabled.
    EXPECT_FALSE(Window.aRegister->isEnabled()) << "a shown row must be filled in";
    Window.ContactEntry("ePhone")->SetText("+7 900 1");
    ASSERT_TRUE(Window.aRegister->isEnabled());
    Window.aRegister->trigger();
    ASSERT_TRUE(WaitFor([&] { return !Answer.Messages.isEmpty(); }));
    EXPECT_EQ(Answer.Messages, QStringList{"Успешная регистрация."});
    EXPECT_TRUE(Window.Registered());
    EXPECT_EQ(Tasks(), (std::vector<std::string>{"device_register", "customer_register"}));
    EXPECT_GT(AppConst->DeviceId(), 0);
    // Entry 0 is the device registration. Its answer supplies the number that this request must
    // already carry as dev_id, which is why the order of the two matters.
    const auto Register = Server->Log()[1];
    EXPECT_EQ(Register.FieldNames(), (std::vector<std::string>{"task", "pass", "dev_id", "auth_mode", "name", "city",
                                                               "phone", "company", "inn", "email", "password"}));
    EXPECT_EQ(Register.Field("company"), "ООО Лютик");
    EXPECT_EQ(Register.Field("inn"), "") << "a hidden row is sent empty";
    EXPECT_EQ(Register.Field("dev_id"), std::to_string(AppConst->DeviceId()));
    EXPECT_TRUE(IsCustomerLoggedIn());
    EXPECT_EQ(GetCustomer()->Company(), "ООО Лютик");

    // The same e-mail once more: the server refuses, the window stays.
    TfCustomerRegister Again;
    Again.show();
    Again.eLogin->SetText("new@example.com");
    Again.ePass->SetText("x");
    // The rows need some text merely to enable the action; the refusal depends on the e-mail.
    Again.ContactEntry("eCompany")->SetText("a");
    Again.ContactEntry("ePhone")->SetText("b");
    Again.aRegister->trigger();
    // The message list is still the one from the first registration, so the refusal is its second
    // entry.
    ASSERT_TRUE(WaitFor([&] { return Answer.Messages.size() == 2; }));
    EXPECT_EQ(Answer.Messages[1], "Пользователь с таким email уже зарегистрирован");
    EXPECT_FALSE(Again.Registered());
}

TEST_F(AccountDialogs, RecoveryShowsWhatTheServerSays)
{
    TfCustomerForgotten Window;
    Window.show();
    TModalAnswer Answer;
    EXPECT_FALSE(Window.aForgotten->isEnabled());
    Window.eLogin->SetText("nobody@example.com");
    Window.aForgotten->trigger();
    ASSERT_TRUE(WaitFor([&] { return Answer.Messages.size() == 1; }));
    EXPECT_EQ(Answer.Messages[0], "Пользователь с таким email не найден");
    EXPECT_FALSE(Window.Sent());

    // The fault replaces the server's answer with a success text containing markup, to show that
    // tags from outside reach the box escaped.
    Server->SetFault("customer_forgotten",
                     {.Body = std::string("{\"success_msg\":\"Пароль <b>отправлен</b> на demo@example.com\"}")});
    Window.eLogin->SetText("demo@example.com");
    Window.aForgotten->trigger();
    ASSERT_TRUE(WaitFor([&] { return Answer.Messages.size() == 2; }));
    EXPECT_EQ(Answer.Messages[1], "Пароль &lt;b&gt;отправлен&lt;/b&gt; на demo@example.com")
        << "the server's text is shown as text";
    EXPECT_TRUE(Window.Sent());
    const auto Log = Server->Log();
    EXPECT_EQ(Log.back().FieldNames(), (std::vector<std::string>{"task", "pass", "dev_id", "auth_mode", "email"}));

    // An answer without an error and without a text confirms all the same: the window closes.
    TfCustomerForgotten Bare;
    Bare.show();
    Server->SetFault("customer_forgotten", {.Body = std::string("{\"result\":1}")});
    Bare.eLogin->SetText("demo@example.com");
    Bare.aForgotten->trigger();
    // A box with an empty text is recorded too, so the count reaches 3 even though the answer had
    // nothing to say.
    ASSERT_TRUE(WaitFor([&] { return Answer.Messages.size() == 3; }));
    EXPECT_EQ(Answer.Messages[2], "");
    EXPECT_TRUE(Bare.Sent());
    EXPECT_FALSE(Bare.isVisible());
}

// "Восстановить пароль." in the login window opens the recovery window with the address typed there.
TEST_F(AccountDialogs, RecoveryTakesOverTheAddressOfTheLoginWindow)
{
    TfCustomerLogin Login;
    Login.show();
    // The leading space is typed on purpose: the recovery window is expected to receive the
    // address without it.
    QTest::keyClicks(Login.eLogin->Edit(), " demo@example.com");
    // A point of the link's text.
    QPoint Link(-1, -1);
    // Where the link lies depends on the font, so the label is searched row by row, from its
    // middle column to the left, until LinkAt finds a target. A found point has x of 0 or more,
    // which ends both loops.
    for (int Y = 0; Y < Login.velRestorePass->height() && Link.x() < 0; ++Y)
        for (int X = Login.velRestorePass->width() / 2; X >= 0 && Link.x() < 0; --X)
            if (!Login.velRestorePass->LinkAt(QPoint(X, Y)).isEmpty())
                Link = QPoint(X, Y);
    ASSERT_GE(Link.x(), 0);
    TModalAnswer Answer;
    // These starting values fail the checks below if no recovery window opens, since the callback
    // would then never replace them.
    QString Shown = "no window";
    bool Enabled = false;
    Answer.OnWindow = [&](QWidget *Modal) {
        auto *Recovery = qobject_cast<TfCustomerForgotten *>(Modal);
        ASSERT_NE(Recovery, nullptr);
        Shown = Recovery->eLogin->Text();
        Enabled = Recovery->aForgotten->isEnabled();
        // The window is modal, so it has to be closed from within the callback; otherwise the
        // mouse click below would not return.
        Recovery->reject();
    };
    QTest::mouseClick(Login.velRestorePass, Qt::LeftButton, Qt::NoModifier, Link);
    EXPECT_EQ(Shown.toStdString(), "demo@example.com");
    EXPECT_TRUE(Enabled);
    EXPECT_TRUE(Login.isVisible());
}

TEST_F(AccountDialogs, TheCustomerCardChangesOnlyTheLocalRow)
{
    // The three constants decide which rows the card shows: the company row is hidden, although
    // the customer has a company, while city and name are shown.
    SetLocal(TLocalConst::RequiredCompany, "0", false);
    SetLocal(TLocalConst::RequiredCity, "1", false);
    SetLocal(TLocalConst::RequiredName, "1", false);
    TCustomerRecord Record;
    QString Error;
    // The record is built from an answer in the server's form and stored directly, so the test
    // needs no request and the log can stay empty.
    ASSERT_TRUE(ReadCustomerRecord(Json{{"customer_id", "5"},
                                        {"customer",
                                         {{"number", "C-5"},
                                          {"name", "Петров"},
                                          {"email", "p@example.com"},
                                          {"city", "Тверь"},
                                          {"company", "ИП Петров"}}}},
                                   Record, Error));
    GetCustomer()->SetLoginData(Record);
    const int Id = GetCustomer()->Id();
    {
        TfCustomerDetail Window(Id);
        EXPECT_EQ(Window.ContactEntry("eCompany"), nullptr);
        ASSERT_NE(Window.ContactEntry("eCity"), nullptr);
        EXPECT_EQ(Window.ContactEntry("eCity")->Text(), "Тверь");
        EXPECT_EQ(Window.eLogin->Text(), "p@example.com");
        // The row has just been filled from the stored customer. Nothing differs yet, so there is
        // nothing to save until the city changes.
        EXPECT_FALSE(Window.aSave->isEnabled());
        Window.ContactEntry("eCity")->SetText("Клин");
        EXPECT_TRUE(Window.Changed());
        ASSERT_TRUE(Window.aSave->isEnabled());
        // An edit of the e-mail field goes along with the city's, to show that saving leaves it
        // out.
        Window.eLogin->SetText("other@example.com");
        Window.aSave->trigger();
        EXPECT_TRUE(Window.Saved());
    }
    // A separate object loaded from the database proves what was written there, independently of
    // the values held by the shared customer object.
    TCustomer Stored(false);
    Stored.LoadFromDB(Id);
    EXPECT_EQ(Stored.City(), "Клин");
    EXPECT_EQ(Stored.Company(), "ИП Петров") << "a hidden row keeps its value";
    EXPECT_EQ(Stored.Email(), "p@example.com") << "the e-mail is not changed here";
    EXPECT_TRUE(Server->Log().empty()) << "nothing is sent";

    // Cancelled: false, yet the display name.
    QString DisplayName;
    TModalAnswer Answer;
    Answer.OnWindow = [](QWidget *Window) { static_cast<QDialog *>(Window)->reject(); };
    EXPECT_FALSE(ShowCustomerDetail(Id, DisplayName));
    // The display name is the company, not the person's name "Петров", and it is filled in
    // although the dialog returned false.
    EXPECT_EQ(DisplayName, "ИП Петров");
}

// Logs the demo customer in through the server's answer, locked as the server says.
void LogInLocked(exchange::TExchangeServer &Server, const char *Locked)
{
    // The flag is set on both sides: in the server's store for the later check, and through the
    // answer below in the program's own customer.
    Server.Customers().UpdateCustomer(77, Json{{"right_locked", Locked}});
    QString Error;
    // Locked is spliced in between the quotes, so "1" ends the text as "right_locked":"1"}}. The
    // line break inside the raw string falls between two members, where JSON allows white space.
    const auto Answer = Json::parse(R"({"customer_id":"77","customer":{"number":"C-0077","email":"demo@example.com",
        "name":"Иванов Иван","right_locked":")" +
                                    std::string(Locked) + "\"}}");
    ASSERT_TRUE(StoreCustomerAnswer(Answer, Error)) << Error.toStdString();
}

// Runs the activation check; gives its result and the state line it showed when its close button came on.
std::pair<bool, QString> RunActivationCheck()
{
    QString State;
    TModalAnswer Answer;
    // The callback runs while the check window is open, before its answer has been handled, so it
    // can test the closed state of the button first and then wait for the change.
    Answer.OnWindow = [&State](QWidget *Window) {
        auto *Check = qobject_cast<TfCustomerAuthValidate *>(Window);
        ASSERT_NE(Check, nullptr);
        EXPECT_FALSE(Check->aClose->isEnabled()) << "closed only after the answer";
        Check->reject();
        EXPECT_TRUE(Check->isVisible()) << "Esc does not close it before the answer";
        // An action reports changes of other properties by the same signal, hence the test for
        // enabled. The test for an empty State takes the caption once, at the first enabling, and
        // then closes the window. State is captured by reference, which holds because the window
        // closes before this function returns.
        QObject::connect(Check->aClose, &QAction::changed, Check, [Check, &State] {
            if (Check->aClose->isEnabled() && State.isEmpty()) {
                State = Check->LabelState->Caption();
                Check->aClose->trigger();
            }
        });
    };
    // Returns after the window has closed, so State has been filled by the time the pair is built.
    const bool Result = ShowCustomerAuthValidate();
    return {Result, State};
}

TEST_F(AccountDialogs, ActivationCheckShowsTheServersVerdict)
{
    LogInLocked(*Server, "1");
    // The flag must be 1 before the check; otherwise the refusal below would not show that the
    // server's verdict was used.
    ASSERT_EQ(GetCustomer()->RightLocked(), 1);
    auto [Result, State] = RunActivationCheck();
    EXPECT_FALSE(Result);
    EXPECT_TRUE(State.contains("Аккаунт ожидает активации! Попробуйте позже.")) << State.toStdString();
    EXPECT_TRUE(State.contains("idx:12"));

    // Only the server's store changes here, while the program still holds 1. The second check can
    // therefore succeed only through a new answer.
    Server->Customers().UpdateCustomer(77, Json{{"right_locked", "0"}});
    std::tie(Result, State) = RunActivationCheck();
    EXPECT_TRUE(Result);
    EXPECT_TRUE(State.contains("Аккаунт активирован!")) << State.toStdString();
    EXPECT_TRUE(State.contains("idx:11"));
    const auto Check = Server->Log().back();
    EXPECT_EQ(Check.Task, "customer_check");
    EXPECT_EQ(Check.FieldNames(),
              (std::vector<std::string>{"task", "pass", "dev_id", "auth_mode", "email", "sync_id", "num"}));
}

TEST_F(AccountDialogs, ActivationCheckAfterAServerErrorKeepsTheStoredFlag)
{
    LogInLocked(*Server, "1");
    // With status 500 the answer brings no verdict, so the check gives false and must leave the
    // flag of 1 as it was, rather than clear it.
    Server->SetFault("customer_check", {.Status = 500});
    auto [Result, State] = RunActivationCheck();
    EXPECT_FALSE(Result);
    EXPECT_TRUE(State.contains("Ошибка: Ошибка соединения с сервером.")) << State.toStdString();
    EXPECT_EQ(GetCustomer()->RightLocked(), 1);
}

TEST_F(AccountDialogs, ActivationCheckWithoutACustomerClosesAtOnce)
{
    TModalAnswer Answer;
    // The callback closes nothing, so a window waiting for the user would never let the call below
    // return. With nobody logged in the result is true, and no request is made.
    Answer.OnWindow = [](QWidget *) {}; // it closes by itself
    EXPECT_TRUE(ShowCustomerAuthValidate());
    EXPECT_TRUE(Server->Log().empty());
}

} // namespace
