// Account refresh through "customer_check" and "dealer_check" (see uFreshenAccount.h).
#include "core/uFreshenAccount.h"

#include "core/uConst.h"
#include "core/uCustomer.h"
#include "core/uResourceStrings.h"
#include "core/uServerExchange.h"
#include "platform/uExceptions.h"

namespace
{

// Builds two form requests and turns each server answer into a small result struct for the caller.
// Both start functions test their precondition, fill in the fields and pass StartCheck a Store
// step that knows the shape of its own answer. StartCheck does the shared work: it parses the
// answer, looks for a reported error, runs Store and calls OnDone. Store reports through the
// struct it is given, or by raising an Exception, which StartCheck turns into ErrorText.
const TResourceString sNoDealerCustomers("ufreshenaccount.snodealercustomers",
                                         "В ответе сервера нет списка клиентов дилера");

} // namespace

using Json = nlohmann::ordered_json;

namespace
{

// Sends Request on a request thread; on the main thread its answer object goes to Store unless it reports an error,
// and the result to OnDone.
template <class TCheck>
THTTPRequestThread *StartCheck(std::unique_ptr<THTTPRequest> Request, const QString &Task,
                               std::function<void(const Json &Answer, TCheck &Check)> Store,
                               std::function<void(const TCheck &Check)> OnDone)
{
    // The callback owns Task, Store and OnDone, because it runs after the function that started
    // the request has returned.
    return THTTPRequestThread::Create(std::move(Request),
                                      [Task, Store = std::move(Store), OnDone = std::move(OnDone)](
                                          THTTPRequestThread *, THTTPRequest *Done, int &, qint64, qint64) {
                                          TCheck check;
                                          const auto answer = ServerAnswer(*Done, Task);
                                          const std::string errorKey = ServerErrorKey(Task).toStdString();
                                          // A reported error wins over any data in the same
                                          // answer, so Store does not run. With no answer at all
                                          // neither branch runs, and OnDone gets Received false
                                          // with an empty ErrorText.
                                          if (answer && answer->contains(errorKey))
                                              check.ErrorText = AnswerText(*answer, errorKey.c_str());
                                          else if (answer) {
                                              try {
                                                  Store(*answer, check);
                                              } catch (const Exception &e) {
                                                  // Keeps a raised Exception from ever being reported
                                                  // together with Received true, however far Store had
                                                  // got.
                                                  check.Received = false;
                                                  check.ErrorText = e.Message();
                                              }
                                          }
                                          if (OnDone)
                                              OnDone(check);
                                      });
}

} // namespace

THTTPRequestThread *StartCustomerCheck(TCustomerCheckEvent OnDone)
{
    if (!IsCustomerLoggedIn())
        return nullptr;
    const QString task = QStringLiteral("customer_check");
    // The customer is read only while the form is filled; the callback does not keep this pointer.
    const TCustomer *customer = GetCustomer();
    auto request = NewServerRequest(task, ServerTimeout::Short);
    request->AddFormField(QStringLiteral("dev_id"), QString::number(AppConst->DeviceId()));
    request->AddFormField(QStringLiteral("auth_mode"), QString::number(AppConst->LoginMode()));
    request->AddFormField(QStringLiteral("email"), customer->Email());
    request->AddFormField(QStringLiteral("sync_id"), QString::number(customer->SyncId()));
    request->AddFormField(QStringLiteral("num"), customer->Number());
    return StartCheck<TCustomerCheck>(
        std::move(request), task,
        [](const Json &Answer, TCustomerCheck &Check) {
            // An answer without "customer" is no error here: Received stays false and ErrorText
            // empty.
            if (Answer.contains("customer"))
                Check.Received = StoreCustomerAnswer(Answer, Check.ErrorText);
        },
        std::move(OnDone));
}

THTTPRequestThread *StartDealerCheck(TDealerCheckEvent OnDone)
{
    if (AppConst->FixedDealerId() == 0)
        return nullptr;
    const QString task = QStringLiteral("dealer_check");
    auto request = NewServerRequest(task, ServerTimeout::Short);
    request->AddFormField(QStringLiteral("dev_id"), QString::number(AppConst->DeviceId()));
    request->AddFormField(QStringLiteral("auth_mode"), QString::number(AppConst->LoginMode()));
    request->AddFormField(QStringLiteral("dealer_id"), QString::number(AppConst->FixedDealerId()));
    return StartCheck<TDealerCheck>(
        std::move(request), task,
        [](const Json &Answer, TDealerCheck &Check) {
            const auto dealer = Answer.find("dealer");
            // A missing "dealer" ends quietly with both fields at their defaults, whereas a dealer
            // object without a list array sets ErrorText below.
            if (dealer == Answer.end() || !dealer->is_object())
                return;
            const auto list = dealer->find("customers_list");
            if (list == dealer->end() || !list->is_array()) {
                Check.ErrorText = sNoDealerCustomers.Text();
                return;
            }
            // The customer is looked up when the answer arrives, so the list goes to whoever is
            // current then. Received is set only after this call returns; an Exception from it
            // skips that line and ends in StartCheck's handler.
            GetCustomer()->SyncDealerCustomers(int(AnswerInteger(*dealer, "dealer_id")), *list);
            Check.Received = true;
        },
        std::move(OnDone));
}
