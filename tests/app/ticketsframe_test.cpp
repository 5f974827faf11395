// Tests of the tickets frame and the ticket dialog against the exchange server: the list and the conversation, new
// tickets and replies stored, server errors and answers cut short shown in the dialog, and closing the dialog
// while the server has not answered.
#include "DemoCatalogUpdate.h"
#include "app/dialogs/uTicketSend.h"
#include "app/frames/uFrameTickets.h"
#include "controls/htmlviewer.h"
#include "controls/uVTGrid.h"
#include "controls/uVTGridModel.h"
#include "core/uFreshenSync.h"
#include "core/uOrdersData.h"
#include "support/modal_answer.h"
#include "support/support_fixture.h"
#include "support/user_input.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace
{

// For a person to look at: the frame as Name.png in the folder CATALOG_SNAPSHOTS names (nothing without it).
void SaveTicketsShot(QWidget &Widget, const QString &Name)
{
    const QString Folder = qEnvironmentVariable("CATALOG_SNAPSHOTS");
    QCoreApplication::processEvents();
    if (!Folder.isEmpty())
        Widget.grab().save(Folder + "/" + Name + ".png");
}

class TicketsFrameTest : public TSupportFramesTest
{
protected:
    // Shows a dialog and waits until it is ready for input (or shows a failure).
    static void Open(TfTicketSend &Dialog)
    {
        Dialog.show();
        WaitUntil([&] { return !Dialog.Waiting(); });
    }
};

TEST_F(TicketsFrameTest, NewTicketGoesToTheChosenReceiverAndIsStored)
{
    TfTicketSend Dialog;
    Dialog.SetTicket(0, 0, 0);
    Open(Dialog);
    ASSERT_FALSE(Dialog.Waiting()) << Dialog.pLoading->text().toStdString();
    ASSERT_EQ(Dialog.cbToLIst->count(), 2);
    EXPECT_EQ(Dialog.cbToLIst->itemText(1), QStringLiteral("Бухгалтерия"));
    Dialog.cbToLIst->setCurrentIndex(1);
    Dialog.eThemeText->setText(QStringLiteral("Счёт <на оплату>"));
    Dialog.mMessage->setPlainText(QStringLiteral("Пришлите счёт\nпо заказу 10001"));
    Snapshot(Dialog, "ticket_dialog");
    Dialog.SendTicket();
    ASSERT_TRUE(WaitUntil([&] { return Dialog.result() == QDialog::Accepted; }));
    ASSERT_GT(Dialog.NewPostId(), 0);
    const auto Created = Server.Support().Tickets();
    ASSERT_EQ(Created.size(), 1u);
    EXPECT_EQ(Created[0].ReceiverId, "2");
    EXPECT_EQ(Created[0].ParentId, "0");
    EXPECT_EQ(Value(QString("select freceiver_name || '|' || fticket_theme || '|' || fticket_number from "
                            "ticket_post where _id=%1")
                        .arg(Dialog.NewPostId())),
              QStringLiteral("Бухгалтерия|Счёт <на оплату>|T-%1").arg(Created[0].TicketId));
}

// When the server cannot be used the dialog says so under a title, with the reason as it came and advice, and leaves
// its closing button free to click.
TEST_F(TicketsFrameTest, AServerThatCannotBeUsedIsExplainedAndTheDialogCanBeClosed)
{
    struct Case {
        const char *Name;
        const char *Task;
        exchange::TFault Fault;
        int DeviceId; // 0: the registered one
        const char *Shown;
    };
    const Case Cases[] = {
        {"server error", "get_ticket_receiver", exchange::TFault{0, false, 500}, 0, "Ошибка соединения с сервером. "},
        {"answer cut short", "get_ticket_receiver",
         exchange::TFault{0, false, 0, std::string("{\"ticket_receiver\":[{\"sel")}, 0, "прочитать"},
        {"refused", "get_ticket_receiver",
         exchange::TFault{0, false, 0, std::string("{\"error_text\":\"Сервис недоступен\"}")}, 0, "Сервис недоступен"},
        {"device unknown to the server", "", {}, 987654, "Устройство не зарегистрировано"},
    };
    const int Registered = AppConst->DeviceId();
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        Server.ClearFaults();
        if (*C.Task)
            Server.SetFault(C.Task, C.Fault);
        AppConst->SetDeviceId(C.DeviceId ? C.DeviceId : Registered);
        TfTicketSend Dialog;
        Dialog.show();
        ASSERT_TRUE(WaitUntil([&] { return Dialog.Failed(); })) << Dialog.pLoading->text().toStdString();
        EXPECT_FALSE(Dialog.Waiting());
        EXPECT_EQ(Dialog.lFailureTitle->text().toStdString(), "Связаться с поставщиком сейчас не удалось.");
        EXPECT_TRUE(Dialog.lFailureText->text().contains(QString::fromUtf8(C.Shown)))
            << Dialog.lFailureText->text().toStdString();
        EXPECT_TRUE(Dialog.lFailureAdvice->text().contains("прокси-сервера"));
        EXPECT_FALSE(Dialog.bSend->isEnabled());
        EXPECT_EQ(Dialog.bClose->text().toStdString(), "Закрыть");
        const QPoint Centre = Dialog.bClose->mapTo(&Dialog, Dialog.bClose->rect().center());
        EXPECT_EQ(Dialog.childAt(Centre), Dialog.bClose);
        if (C.DeviceId)
            Snapshot(Dialog, "ticket_dialog_failed");
        QTest::mouseClick(Dialog.bClose, Qt::LeftButton);
        EXPECT_FALSE(Dialog.isVisible());
    }
    AppConst->SetDeviceId(Registered);
}

// A post the server refuses is explained in a message, and the message typed stays in the form to be sent again.
TEST_F(TicketsFrameTest, ARefusedPostIsExplainedAndTheMessageStays)
{
    TfTicketSend Dialog;
    Open(Dialog);
    ASSERT_FALSE(Dialog.Failed());
    Server.SetFault("ticket_create",
                    exchange::TFault{0, false, 0, std::string("{\"error_text\":\"Слишком длинная тема\"}")});
    Dialog.eThemeText->setText("Тема");
    Dialog.mMessage->setPlainText("Текст");
    TModalAnswer Answer;
    QTest::mouseClick(Dialog.bSend, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !Answer.Messages.isEmpty(); }));
    EXPECT_TRUE(Answer.Messages[0].startsWith("<b>Сообщение не отправлено.</b><br>Слишком длинная тема<br>"))
        << Answer.Messages[0].toStdString();
    EXPECT_FALSE(Dialog.Waiting());
    EXPECT_TRUE(Dialog.bSend->isEnabled());
    EXPECT_EQ(Dialog.mMessage->toPlainText(), "Текст");
    EXPECT_EQ(Dialog.NewPostId(), -1);
}

TEST_F(TicketsFrameTest, ClosingWhileSendingCancelsTheRequestAndStoresNothing)
{
    TfTicketSend Dialog;
    Open(Dialog);
    ASSERT_FALSE(Dialog.Waiting());
    Server.SetFault("ticket_create", exchange::TFault{0, false, 0, std::nullopt, true, 0});
    Dialog.eThemeText->setText("Тема");
    Dialog.mMessage->setPlainText("Текст");
    Dialog.SendTicket();
    EXPECT_EQ(Dialog.pLoading->text(), QStringLiteral("Отправка ..."));
    ASSERT_TRUE(Server.WaitForRequests(3, 5000)); // session, receivers, the stalled post
    Dialog.reject();
    EXPECT_TRUE(WaitUntil([] { return RequestThreadCount() == 0; }, 3000));
    EXPECT_EQ(Dialog.NewPostId(), -1);
    EXPECT_EQ(Value("select count(*) from ticket_post"), "0");
}

TEST_F(TicketsFrameTest, ReplyKeepsTheTicketsReceiverAndAsksNeitherThemeNorReceiver)
{
    const int Ticket = AddTicketPost(5100, 0, 2, "Бухгалтерия", "T-5100", "Счёт", "Нужен счёт", QString());
    TfTicketSend Dialog;
    Dialog.SetTicket(Ticket, 5100, 2);
    Open(Dialog);
    ASSERT_FALSE(Dialog.Waiting());
    EXPECT_TRUE(Dialog.eThemeText->isHidden());
    EXPECT_TRUE(Dialog.cbToLIst->isHidden());
    Dialog.mMessage->setPlainText("Спасибо");
    Dialog.SendTicket();
    ASSERT_TRUE(WaitUntil([&] { return Dialog.result() == QDialog::Accepted; }));
    EXPECT_EQ(Server.Log().back().Field("parent_id"), "5100");
    EXPECT_EQ(Server.Log().back().Field("receiver_id"), "2");
    EXPECT_EQ(Value(QString("select fparent_id || '|' || freceiver_id || '|' || freceiver_name from ticket_post "
                            "where _id=%1")
                        .arg(Dialog.NewPostId())),
              QString("%1|2|Бухгалтерия").arg(Ticket));
}

TEST_F(TicketsFrameTest, FrameListsTicketsOpensAConversationAndGoesBack)
{
    const int First = AddTicketPost(6001, 0, 1, "Отдел продаж", "T-6001", "Доставка", "Когда?", QString());
    AddTicketReply(6002, 6001, 1, 1, "Отдел продаж", "Завтра <b>утром</b>", QString());
    AddTicketPost(6003, 0, 2, "Бухгалтерия", "T-6003", "Счёт", "Нужен счёт", QString());
    TfFrameTickets Frame;
    Frame.resize(700, 450);
    Frame.show();
    ASSERT_TRUE(WaitUntil([&] { return Frame.Grid->DataLoaded(); }));
    EXPECT_EQ(Frame.Grid->GetRecordCount(), 2);
    EXPECT_TRUE(Frame.aNewTicket->isEnabled());
    EXPECT_FALSE(Frame.aReplyTicket->isEnabled());
    Snapshot(Frame, "tickets_list");

    // The newest ticket comes first; the one with a reply is second.
    Frame.Grid->FocusNode(1, false);
    ASSERT_EQ(Frame.Grid->FocusedAsInteger("_id"), First);
    EXPECT_EQ(Frame.Grid->FocusedAsInteger("fsync_state"), 1);
    Frame.aOpenTicket->trigger();
    EXPECT_TRUE(Frame.ConversationShown());
    EXPECT_TRUE(Frame.Viewer->toPlainText().contains("Завтра <b>утром</b>"));
    EXPECT_EQ(Value(QString("select fsync_state from ticket_post where _id=%1").arg(First)), "0");
    EXPECT_TRUE(Frame.aReplyTicket->isEnabled());
    Snapshot(Frame, "tickets_conversation");

    Frame.aBackToList->trigger();
    EXPECT_FALSE(Frame.ConversationShown());
    EXPECT_EQ(Frame.Grid->FocusedAsInteger("fsync_state"), 0);

    // A post arriving from the server reloads the list.
    AddTicketPost(6004, 0, 1, "Отдел продаж", "T-6004", "Новый", "Ещё", QString());
    Frame.Notify(fmTicketsChanged, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return Frame.Grid->DataLoaded() && Frame.Grid->GetRecordCount() == 3; }));
}

TEST_F(TicketsFrameTest, TicketIsWrittenOnlyWhenTheLoginCheckAgrees)
{
    TfFrameTickets Frame;
    Frame.show();
    ASSERT_TRUE(WaitUntil([&] { return Frame.Grid->DataLoaded(); }));
    // Every ticket dialog that opens is counted and closed again.
    int DialogsShown = 0;
    QTimer Closer;
    Closer.setInterval(10);
    QObject::connect(&Closer, &QTimer::timeout, [&] {
        if (auto *Dialog = qobject_cast<TfTicketSend *>(QApplication::activeModalWidget())) {
            ++DialogsShown;
            Dialog->reject();
        }
    });
    Closer.start();
    for (const bool LoggedIn : {false, true}) {
        int Checks = 0;
        const int Before = DialogsShown;
        Frame.OnEnsureLogin = [&Checks, LoggedIn] {
            ++Checks;
            return LoggedIn;
        };
        Frame.aNewTicket->trigger();
        EXPECT_EQ(Checks, 1);
        EXPECT_EQ(DialogsShown - Before, LoggedIn ? 1 : 0);
    }
}

// The demo as a customer first meets it: the client runs on a copy of the demo's client folder, and its first
// synchronisation brings the events the demo server hands out (twice: the server hands them out again whenever it
// starts). The tickets page lists the customer's question with its number and theme, and a double click on it shows
// the supplier's answer under it.
TEST(DemoTickets, TheQuestionShowsItsNumberAndThemeAndTheAnswerLiesUnderIt)
{
    QTemporaryDir Root;
    TDemoCatalogOptions Options = TDemoCatalogOptions::Small();
    Options.WriteClient = true;
    BuildDemoCatalog(Root.path(), Options);
    const QString Run = Root.filePath("run");
    ASSERT_TRUE(QDir().mkpath(Run));
    ASSERT_TRUE(QFile::copy(Root.filePath("client/orders.sqlite3"), Run + "/orders.sqlite3"));
    ASSERT_TRUE(QFile::copy(Root.filePath("catalog.sqlite3"), Run + "/catalog.sqlite3"));
    InitAppEnv(Run);
    AppConst->LoadLocalConst();
    AppConst->LoadCatalogConst();
    // The demo server delivers its events again at every start: the answer is stored once.
    EXPECT_EQ(StoreSyncEvents(DemoSyncEvents()).Stored, 1);
    const auto Again = StoreSyncEvents(DemoSyncEvents());
    EXPECT_EQ(Again.Stored, 0);
    EXPECT_EQ(Again.Repeated, 1);

    TfFrameTickets Frame;
    Frame.resize(700, 450);
    Frame.show();
    ASSERT_TRUE(WaitUntil([&] { return Frame.Grid->DataLoaded(); }));
    ASSERT_EQ(Frame.Grid->GetRecordCount(), 1);
    const int Number = Frame.Grid->GridColumnIndexByField("fticket_number");
    const int Theme = Frame.Grid->GridColumnIndexByField("fticket_theme");
    ASSERT_GE(Number, 0);
    ASSERT_GE(Theme, 0);
    EXPECT_EQ(Frame.Grid->GetCellText(0, Number), QString::fromUtf8(DemoTicket::Number));
    EXPECT_EQ(Frame.Grid->GetCellText(0, Theme), QString::fromUtf8(DemoTicket::Theme));
    EXPECT_EQ(Frame.Grid->FocusedAsInteger("fsync_state"), 1) << "the answer marks the question as new";
    SaveTicketsShot(Frame, "tickets_demo_list");

    const QRect Cell = Frame.Grid->visualRect(Frame.Grid->GridModel()->NodeIndex(0, Theme));
    userinput::Click(Frame.Grid->viewport(), Cell.center());
    userinput::DoubleClick(Frame.Grid->viewport(), Cell.center());
    ASSERT_TRUE(Frame.ConversationShown());
    const QString Page = Frame.Viewer->toPlainText();
    EXPECT_TRUE(Page.contains(QString::fromUtf8(DemoTicket::Theme))) << Page.toStdString();
    EXPECT_TRUE(Page.contains(QString::fromUtf8(DemoTicket::Text))) << Page.toStdString();
    EXPECT_EQ(Page.count("Это демонстрационный каталог"), 1) << Page.toStdString();
    SaveTicketsShot(Frame, "tickets_demo_conversation");
}

} // namespace
