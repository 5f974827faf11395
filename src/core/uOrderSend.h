// Sending one local order to the supplier's server ("order_create"): the device registration it needs first, the
// upload after its start delay (never sent once cancelled before it went out), and the answer recorded in the local
// order store only when the server accepted the order.
#pragma once

#include "core/uHttpRequest.h"
#include "core/uOrderUpload.h"
#include "core/uServerExchange.h"

#include <QString>
#include <functional>

// The request thread of an upload. After its start delay it asks the main thread through BeforeSend whether the
// request may still go out (BeforeSend records that it goes); a thread cancelled before that never sends anything.
// The done handler also runs when BeforeSend said no (WentOut() false), unless the thread was cancelled.
class TOrderUploadThread : public THTTPRequestThread
{
public:
    using TBeforeSend = std::function<bool()>;

    static TOrderUploadThread *Create(std::unique_ptr<THTTPRequest> Request, TDoneEvent OnDone, TBeforeSend BeforeSend,
                                      int Delay);

    // Main thread: true once BeforeSend let the request go out.
    bool WentOut() const { return FWentOut; }

protected:
    TOrderUploadThread(std::unique_ptr<THTTPRequest> Request, TDoneEvent OnDone, TBeforeSend BeforeSend, int Delay);
    void Execute() override;

private:
    TBeforeSend FBeforeSend;
    bool FWentOut = false;
};

// What the server's answer to an upload means.
struct TOrderAnswer {
    enum TKind {
        Accepted,    // the server took the order and numbered it
        Refused,     // the server answered that it did not take the order ("error_msg" or "error_text")
        Unconfirmed, // no answer, a failed one, or one that confirms nothing: the server may or may not hold it
    };
    TKind Kind = Unconfirmed;
    QString ErrorText; // why, for Refused and Unconfirmed (Russian)
    QString Detail;    // the transport's own description of a failed request (any language); may be empty
    int SyncId = 0;    // "order_id", 0 when missing or not a whole number
    QString Number;    // "order_number"
};

// Reads the answer of a finished upload request: status 200 with a JSON object holding "order_id" (a whole number
// above 0) or a non-empty "order_number" is Accepted; "error_msg" or "error_text" is Refused; anything else (another
// status, a body that is not a JSON object, an object without number and id) is Unconfirmed. Without a 200 answer
// the error text tells why in Russian (Failure: no answer, the server's error code, refused, time-out) and the
// transport's description (Failure's detail, else ResponseText) is the detail, whole.
TOrderAnswer ReadOrderAnswer(int ResultCode, const QString &ResponseText, const THTTPFailureInfo &Failure = {});

// How a send ended.
struct TOrderSendResult {
    bool Succeeded = false;
    QString Title;              // "Заказ успешно отправлен." or "Ошибка отправки."
    QString Text;               // plain text: "Номер заказа: " and the number, or why the send failed
    QString Detail;             // the technical detail of a failure (the transport's words), shown beneath Text
    QString OrderNumber;        // the server's number; empty unless sent
    bool MayBeOnServer = false; // the upload went out and the server did not confirm it
};

class TOrderSend
{
public:
    // Milliseconds the upload request waits after its thread started.
    static constexpr int DefaultUploadDelay = 1000;
    using TDoneEvent = std::function<void(const TOrderSendResult &Result)>;
    // The order's customer got a new bonus balance (after a debit).
    using TBonusesEvent = std::function<void(int CustomerId, double Balance)>;

    TOrderSend(int OrderId, TDoneEvent OnDone);
    // Cancels what still runs (see Cancel).
    ~TOrderSend();
    TOrderSend(const TOrderSend &) = delete;
    TOrderSend &operator=(const TOrderSend &) = delete;

    // Starts the send (main thread): registers the device when it has no id yet, then uploads the order. OnDone is
    // called once, on the main thread, when the send has ended - at once when the upload cannot even be built.
    void Start();
    // Stops the send without a report: an upload that has not gone out is never sent and the order stays as it was;
    // one already on its way is cut off and the order counts as unconfirmed.
    void Cancel();
    bool Running() const { return FRunning; }

    // Debits the order's bonuses from its customer after a successful send (catalog setting "bonuses").
    void SetBonusesEnabled(bool Value) { FBonusesEnabled = Value; }
    void SetUploadDelay(int Ms) { FUploadDelay = Ms; }
    // The upload's time-out in ms (the longest wait for data from the server).
    void SetTimeout(int Ms) { FTimeout = Ms; }
    TBonusesEvent OnBonusesChanged;

private:
    void StartUpload();
    bool BeforeUpload();
    void UploadDone(TOrderUploadThread &Thread, const THTTPRequest &Request);
    void Finish(TOrderSendResult Result);
    TOrderSendResult Failure(const QString &Text, bool MayBeOnServer, const QString &Detail = QString()) const;

    int FOrderId;
    TDoneEvent FOnDone;
    bool FBonusesEnabled = false;
    int FUploadDelay = DefaultUploadDelay;
    int FTimeout = ServerTimeout::Default;
    bool FRunning = false;
    TRequestThreadRef FThread;
    TOrderUploadState FStateBefore = TOrderUploadState::NotSent;
    QString FLocalError; // why the upload could not go out
};

// Takes the order's bonus debit off its customer's balance (never below 0, on money) and stores it; returns the
// customer's id with the new balance in Balance, or 0 when the order debits nothing.
int DebitOrderBonuses(int OrderId, double &Balance);
