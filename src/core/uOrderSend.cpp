// Order sending: device registration, the delayed upload thread, the answer's meaning and what it records.
#include "core/uOrderSend.h"
#include "core/uAppEnv.h"
#include "core/uConst.h"
#include "core/uJsonParse.h"
#include "core/uLocalQuery.h"
#include "core/uMoney.h"
#include "core/uNativeSQLLite3.h"
#include "core/uOrdersData.h"
#include "core/uResourceStrings.h"
#include "core/uServerExchange.h"
#include "platform/uExceptions.h"

namespace
{

const TResourceString sFailedTitle("uordersend.sfailedtitle", "Ошибка отправки.");
const TResourceString sRefused("uordersend.srefused", "Сервер отказался принять заказ.");
const TResourceString sNoNumber("uordersend.snonumber",
                                "Сервер не подтвердил прием заказа: в ответе нет номера заказа.");
const TResourceString sNoDevice("uordersend.snodevice", "Не удалось зарегистрировать устройство на сервере.");
const TResourceString sNumberTaken("uordersend.snumbertaken",
                                   "Сервер вернул номер заказа «%1», который уже принадлежит другому отправленному "
                                   "заказу. Заказ не отмечен как отправленный.");
const TResourceString sSentTitle("uordersend.ssenttitle", "Заказ успешно отправлен.");
const TResourceString sSentNumber("uordersend.ssentnumber", "Номер заказа: ");
const TResourceString sMayBeOnServer("uordersend.smaybeonserver",
                                     "\nВозможно, сервер уже получил этот заказ: перед следующей отправкой программа "
                                     "спросит, отправлять ли его еще раз.");

using Json = nlohmann::ordered_json;

const QString OrderTask = QStringLiteral("order_create");
// The longest part of a body that is not an answer shown as the error.
constexpr int LongestRawError = 1000;

QString FailedTitle()
{
    return sFailedTitle.Text();
}

} // namespace

// ---- the upload thread ------------------------------------------------------------------------------------------

TOrderUploadThread *TOrderUploadThread::Create(std::unique_ptr<THTTPRequest> Request, TDoneEvent OnDone,
                                               TBeforeSend BeforeSend, int Delay)
{
    return Started(std::unique_ptr<TOrderUploadThread>(
        new TOrderUploadThread(std::move(Request), std::move(OnDone), std::move(BeforeSend), Delay)));
}

TOrderUploadThread::TOrderUploadThread(std::unique_ptr<THTTPRequest> Request, TDoneEvent OnDone, TBeforeSend BeforeSend,
                                       int Delay)
    : THTTPRequestThread(std::move(Request), std::move(OnDone), Delay), FBeforeSend(std::move(BeforeSend))
{
}

// Runs on the worker thread and reaches the main thread only through Synchronize. It ends in one
// of three ways: cancelled, which returns with no report; held back by FBeforeSend, which reports
// without sending; or handed to the base class, which performs the request.
void TOrderUploadThread::Execute()
{
    // A cancel during the start delay ends the thread here; the one after it is decided on the main thread, where
    // cancelling happens too, so the two can never cross.
    if (Terminated())
        return;
    // Terminated is tested first, so a cancelled upload never runs FBeforeSend and the order isn't
    // marked as going out. An empty FBeforeSend counts as a no.
    Synchronize([this] { FWentOut = !Terminated() && FBeforeSend && FBeforeSend(); });
    if (Terminated())
        return;
    // The done handler gets a request that was never performed here, so it must check WentOut
    // before it reads any result from it.
    if (!FWentOut) {
        ReportDone();
        return;
    }
    THTTPRequestThread::Execute();
}

// ---- the answer -------------------------------------------------------------------------------------------------

TOrderAnswer ReadOrderAnswer(int ResultCode, const QString &ResponseText, const THTTPFailureInfo &Failure)
{
    TOrderAnswer Answer;
    // Kind is left at its default, Unconfirmed, on this path: a status such as 500 doesn't tell
    // whether the order was stored.
    if (ResultCode != 200) {
        // The transport's description (libcurl's words) is the detail beneath the message, not the message.
        Answer.ErrorText = ConnectionFailedText(Failure);
        Answer.Detail = Failure.Detail.trimmed().isEmpty() ? ResponseText.trimmed() : Failure.Detail.trimmed();
        return Answer;
    }
    // An empty body with status 200 stays an empty object, passes the checks below and ends as
    // Unconfirmed with the "no number" text.
    Json Object = Json::object();
    if (!ResponseText.trimmed().isEmpty()) {
        // Through the reader that bounds nesting: an answer nested without end must not exhaust the stack.
        Object = ParseJsonText(ResponseText.toUtf8());
        // Valid JSON of another shape, such as [1], also lands here. The body itself becomes the
        // error text, cut to LongestRawError characters, and Kind stays Unconfirmed.
        if (!Object.is_object()) {
            Answer.ErrorText = ResponseText.trimmed().left(LongestRawError);
            return Answer;
        }
    }
    // Errors are looked for before the order's id and number, so an answer holding both is
    // Refused. The key's presence decides; an empty message only swaps in the general text.
    for (const char *Key : {"error_msg", "error_text"})
        if (Object.contains(Key)) {
            Answer.Kind = TOrderAnswer::Refused;
            Answer.ErrorText = AnswerText(Object, Key);
            if (Answer.ErrorText.isEmpty())
                Answer.ErrorText = sRefused.Text();
            return Answer;
        }
    const qint64 SyncId = AnswerInteger(Object, "order_id");
    // The id is read as 64 bits and narrowed only when it fits an int: 3000000000 exceeds
    // 2147483647 and becomes 0, as do negative ids. Such an answer can still be accepted through
    // its number.
    Answer.SyncId = SyncId > 0 && SyncId <= std::numeric_limits<int>::max() ? int(SyncId) : 0;
    Answer.Number = AnswerText(Object, "order_number").trimmed();
    if (Answer.SyncId > 0 || !Answer.Number.isEmpty())
        Answer.Kind = TOrderAnswer::Accepted;
    else
        Answer.ErrorText = sNoNumber.Text();
    return Answer;
}

// ---- the send ---------------------------------------------------------------------------------------------------

TOrderSend::TOrderSend(int OrderId, TDoneEvent OnDone) : FOrderId(OrderId), FOnDone(std::move(OnDone)) {}

// The thread callbacks capture this, so a running thread has to be cancelled before the members go
// away.
TOrderSend::~TOrderSend()
{
    Cancel();
}

void TOrderSend::Start()
{
    if (FRunning)
        return;
    FRunning = true;
    if (AppConst->DeviceId() != 0) {
        StartUpload();
        return;
    }
    // FThread holds the registration first, and StartUpload then replaces it with the upload, so
    // Cancel reaches whichever step is current. Failures here pass false for MayBeOnServer, since
    // no order data has been sent yet.
    FThread = StartDeviceRegister(ServerTimeout::Default, [this](const TSessionResult &Session) {
        switch (Session.Kind) {
        case TSessionResult::Opened:
            StartUpload();
            break;
        case TSessionResult::Failed:
            if (Session.HttpResult != 200)
                Finish(Failure(ConnectionFailedText(Session.Failure), false,
                               Session.Failure.Detail.isEmpty() ? Session.ResponseText.trimmed()
                                                                : Session.Failure.Detail));
            else
                Finish(Failure(Session.ErrorText.trimmed().isEmpty() ? ConnectionFailedText().trimmed()
                                                                     : Session.ErrorText.trimmed(),
                               false));
            break;
        case TSessionResult::Ignored:
            Finish(Failure(sNoDevice.Text(), false));
            break;
        }
    });
}

// The order store isn't touched here. Whether the order counts as unconfirmed depends on whether
// BeforeUpload had already written that state.
void TOrderSend::Cancel()
{
    FThread.Cancel();
    FRunning = false;
}

void TOrderSend::StartUpload()
{
    std::unique_ptr<THTTPRequest> Request;
    try {
        Request = NewServerRequest(OrderTask, FTimeout);
        // With the replace handler, invalid UTF-8 in the order's text becomes the replacement
        // character. The default handler would throw the JSON library's own exception type, which
        // the catch below doesn't name.
        Request->AddFormField(QStringLiteral("jsondata"), QString::fromStdString(BuildOrderUpload(FOrderId).dump(
                                                              -1, ' ', false, Json::error_handler_t::replace)));
    } catch (const Exception &Error) {
        Finish(Failure(Error.Message(), false));
        return;
    }
    FThread = TOrderUploadThread::Create(
        std::move(Request),
        [this](THTTPRequestThread *Sender, THTTPRequest *Done, int &, qint64, qint64) {
            UploadDone(static_cast<TOrderUploadThread &>(*Sender), *Done);
        },
        [this] { return BeforeUpload(); }, FUploadDelay);
}

bool TOrderSend::BeforeUpload()
{
    // From here on the server may get the order, so the order is marked unconfirmed before the request goes out.
    try {
        // The old state must be read before it is overwritten, because UploadDone puts it back
        // when the server can't have taken this upload.
        FStateBefore = OrderUploadState(FOrderId);
        SetOrderUploadState(FOrderId, TOrderUploadState::Unconfirmed);
        return true;
    } catch (const Exception &Error) {
        // The message is kept for UploadDone, which reports it once it sees that the request never
        // went out.
        FLocalError = Error.Message();
        return false;
    }
}

void TOrderSend::UploadDone(TOrderUploadThread &Thread, const THTTPRequest &Request)
{
    if (!Thread.WentOut()) {
        Finish(Failure(FLocalError, false));
        return;
    }
    const TOrderAnswer Answer = ReadOrderAnswer(Request.ResultCode(), Request.ResponseText(), Request.Failure());
    try {
        if (Answer.Kind == TOrderAnswer::Accepted) {
            // This check comes before MarkOrderAccepted, so a number or id held by another sent
            // order is never recorded twice. Returning here leaves the state at Unconfirmed, as
            // BeforeUpload set it.
            if (const int Other = FindOtherSentOrder(FOrderId, Answer.Number, Answer.SyncId)) {
                Q_UNUSED(Other);
                Finish(Failure(
                    sNumberTaken.Text().arg(Answer.Number.isEmpty() ? QString::number(Answer.SyncId) : Answer.Number),
                    true));
                return;
            }
            MarkOrderAccepted(FOrderId, Answer.SyncId, Answer.Number);
            TOrderSendResult Result;
            Result.Succeeded = true;
            Result.Title = sSentTitle.Text();
            Result.Text = sSentNumber.Text() + Answer.Number;
            Result.OrderNumber = Answer.Number;
            // Bonuses are debited only after the acceptance is recorded, so a refused or
            // unconfirmed upload costs the customer nothing. An id of 0 means that nothing was
            // debited, and no event is raised.
            if (FBonusesEnabled) {
                double Balance = 0;
                if (const int CustomerId = DebitOrderBonuses(FOrderId, Balance); CustomerId != 0 && OnBonusesChanged)
                    OnBonusesChanged(CustomerId, Balance);
            }
            Finish(Result);
            return;
        }
        // A request that never got its whole body out cannot have reached the server, and a refusal says the server
        // did not take this upload: either way the order is as unconfirmed as it was before.
        const bool MayBeOnServer = Answer.Kind == TOrderAnswer::Unconfirmed && Request.BodySent();
        // For example, a first upload that is refused returns to NotSent and is reported without
        // the warning. If an earlier try had left the order Unconfirmed, a refusal now restores
        // that state and the warning stays, since the earlier upload may have arrived.
        if (!MayBeOnServer)
            SetOrderUploadState(FOrderId, FStateBefore);
        Finish(
            Failure(Answer.ErrorText, MayBeOnServer || FStateBefore == TOrderUploadState::Unconfirmed, Answer.Detail));
    } catch (const Exception &Error) {
        Finish(Failure(Error.Message(), true));
    }
}

TOrderSendResult TOrderSend::Failure(const QString &Text, bool MayBeOnServer, const QString &Detail) const
{
    TOrderSendResult Result;
    Result.Title = FailedTitle();
    Result.Text = Text;
    Result.Detail = Detail;
    Result.MayBeOnServer = MayBeOnServer;
    // The warning text begins with a line break, so it stands on its own line below the reason.
    if (MayBeOnServer)
        Result.Text += sMayBeOnServer.Text();
    return Result;
}

// FRunning is cleared before the handler is called, so the handler sees the send as ended and
// Start would not be ignored.
void TOrderSend::Finish(TOrderSendResult Result)
{
    FRunning = false;
    if (FOnDone)
        FOnDone(Result);
}

// Each call subtracts the debit again, as only the customer's balance is updated, so call it once
// per accepted order. Balance is meaningful only when the returned id isn't 0.
int DebitOrderBonuses(int OrderId, double &Balance)
{
    Balance = 0;
    auto Query = NewOrdersQuery();
    // Reading the balance and storing the new one share a transaction, so no other write can slip
    // in between and be lost.
    return InTransaction(*Query, [&] {
        // The inner join gives no row when the order or its customer is absent, and the result is
        // then 0.
        if (!OpenStatement(*Query,
                           "select o.fdebit_bonuses, o.fcustomer_id, c.fbonuses from customer_order o join customer c "
                           "on c._id=o.fcustomer_id where o._id=?",
                           {OrderId}))
            return 0;
        const TMoney Debit = MoneyFromDouble(Query->AsFloat(0));
        const int CustomerId = Query->AsInteger(1);
        const TMoney Before = MoneyFromDouble(Query->AsFloat(2));
        if (Debit <= 0)
            return 0;
        // A balance of 500 with a debit of 120.50 leaves 379.50; a balance of 150 with a debit of
        // 200 leaves 0, not -50.
        Balance = MoneyToDouble(std::max<TMoney>(Before - Debit, 0));
        ExecStatement(*Query, "UPDATE customer SET fbonuses=? where _id=?", {Balance, CustomerId});
        return CustomerId;
    });
}
