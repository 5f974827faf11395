// The account requests of the login, registration and recovery windows (see uCustomerAccount.h).
#include "core/uCustomerAccount.h"

#include "core/uAppEnv.h"
#include "core/uConst.h"
#include "core/uCustomer.h"
#include "core/uServerExchange.h"
#include "platform/uExceptions.h"

#include <QRegularExpression>

namespace
{

// The task name serves twice: NewAccountRequest passes it to NewServerRequest, and Start keeps a
// copy for ReadAccountAnswer, which picks the reading of the reply by it. Only RegisterTask and
// ForgottenTask are compared there, so any other name is read as a login.
const QString LoginTask = QStringLiteral("customer_login");
const QString RegisterTask = QStringLiteral("customer_register");
const QString ForgottenTask = QStringLiteral("customer_forgotten");

std::unique_ptr<THTTPRequest> NewAccountRequest(const QString &Task, int Timeout)
{
    // The fields shared by all three requests are added here; each caller appends its own before
    // handing the request to Start, which takes ownership of it.
    auto Request = NewServerRequest(Task, Timeout);
    Request->AddFormField(QStringLiteral("dev_id"), QString::number(AppConst->DeviceId()));
    Request->AddFormField(QStringLiteral("auth_mode"), QString::number(AppConst->LoginMode()));
    return Request;
}

THTTPRequestThread *Start(std::unique_ptr<THTTPRequest> Request, const QString &Task, TAccountEvent OnDone)
{
    return THTTPRequestThread::Create(
        std::move(Request),
        [Task, OnDone = std::move(OnDone)](THTTPRequestThread *, THTTPRequest *Done, int &, qint64, qint64) {
            // Read before OnDone is tested, so a successful login or registration is stored even
            // when the caller passed no handler.
            const TAccountResult Result =
                ReadAccountAnswer(Task, Done->ResultCode(), Done->ResponseText(), Done->Failure());
            if (OnDone)
                OnDone(Result);
        });
}

} // namespace

bool IsAccountEmail(const QString &Text)
{
    static const QRegularExpression Odd(QStringLiteral("[\\s<>;,\"'()\\[\\]\\\\]"));
    return IsValidEmail(Text) && !Text.contains(Odd) && Text.count('@') == 1;
}

TAccountResult ReadAccountAnswer(const QString &Task, int ResultCode, const QString &ResponseText,
                                 const THTTPFailureInfo &Failure)
{
    // Kind starts as Nothing, which is what the early returns below report.
    TAccountResult Result;
    const auto Answer = ServerAnswer(ResultCode, ResponseText, Task);
    if (!Answer)
        return Result;
    // Tested before the branches of the tasks, so an answer with an error stores nothing even if
    // it also carries a "customer".
    if (Answer->contains("error_msg")) {
        Result.Kind = TAccountResult::Failed;
        Result.Text = AnswerText(*Answer, "error_msg");
        // A failed connection says why in the program's words, the transport's own in brackets (the registration
        // shows the bare text).
        if (ResultCode != 200 && Task != RegisterTask) {
            // The transport's detail comes first and the response body stands in when it is blank;
            // with both blank no brackets are added.
            const QString Detail =
                Failure.Detail.trimmed().isEmpty() ? ResponseText.trimmed() : Failure.Detail.trimmed();
            Result.Text = ConnectionFailedText(Failure);
            if (!Detail.isEmpty())
                Result.Text += QStringLiteral(" (") + Detail + QLatin1Char(')');
        }
        return Result;
    }
    if (Task == ForgottenTask) {
        // Any answer without an error is the server's confirmation; its text may be missing.
        Result.Kind = TAccountResult::Done;
        Result.Text = AnswerText(*Answer, "success_msg");
        return Result;
    }
    if (!Answer->contains("customer"))
        return Result;
    QString Error;
    try {
        // Registration reads one record and hands it to the current customer as login data, while
        // login leaves the whole answer to StoreCustomerAnswer. Both report a refusal by returning
        // false with Error filled, and then fall through to the Failed result at the end.
        if (Task == RegisterTask) {
            TCustomerRecord Record;
            if (ReadCustomerRecord(*Answer, Record, Error)) {
                GetCustomer()->SetLoginData(Record);
                Result.Kind = TAccountResult::Done;
                return Result;
            }
        } else if (StoreCustomerAnswer(*Answer, Error)) {
            Result.Kind = TAccountResult::Done;
            return Result;
        }
    } catch (const Exception &E) {
        // An exception while reading or storing becomes a Failed result with its message, so
        // OnDone is still called.
        Error = E.Message();
    }
    Result.Kind = TAccountResult::Failed;
    Result.Text = Error;
    return Result;
}

THTTPRequestThread *StartCustomerLogin(const QString &Email, const QString &Password, TAccountEvent OnDone)
{
    auto Request = NewAccountRequest(LoginTask, ServerTimeout::Short);
    Request->AddFormField(QStringLiteral("email"), Email);
    Request->AddFormField(QStringLiteral("password"), Password);
    return Start(std::move(Request), LoginTask, std::move(OnDone));
}

THTTPRequestThread *StartCustomerRegister(const TRegisterFields &Fields, TAccountEvent OnDone)
{
    // Registration waits for the default timeout, unlike the login and recovery requests, which
    // use the short one.
    auto Request = NewAccountRequest(RegisterTask, ServerTimeout::Default);
    Request->AddFormField(QStringLiteral("name"), Fields.Name);
    Request->AddFormField(QStringLiteral("city"), Fields.City);
    Request->AddFormField(QStringLiteral("phone"), Fields.Phone);
    Request->AddFormField(QStringLiteral("company"), Fields.Company);
    Request->AddFormField(QStringLiteral("inn"), Fields.Inn);
    Request->AddFormField(QStringLiteral("email"), Fields.Email);
    Request->AddFormField(QStringLiteral("password"), Fields.Password);
    return Start(std::move(Request), RegisterTask, std::move(OnDone));
}

THTTPRequestThread *StartCustomerForgotten(const QString &Email, TAccountEvent OnDone)
{
    auto Request = NewAccountRequest(ForgottenTask, ServerTimeout::Short);
    Request->AddFormField(QStringLiteral("email"), Email);
    return Start(std::move(Request), ForgottenTask, std::move(OnDone));
}
