// Server exchange envelope: requests, answer objects, device session and download addresses (see uServerExchange.h).
#include "core/uServerExchange.h"

#include "core/uAppEnv.h"
#include "core/uConst.h"
#include "core/uJsonParse.h"
#include "core/uSettingsKeys.h"
#include "core/uresourcestring.h"
#include "platform/uExceptions.h"
#include "platform/uPlatform.h"

#include <QStringList>
#include <cmath>
#include <limits>

using Json = nlohmann::ordered_json;

namespace
{

// Takes a server call from its form fields to a result the program can use: NewServerRequest
// begins the form, ServerAnswer turns status and body into one answer object, and AnswerText and
// AnswerInteger read its members. The device session steps share StartSessionStep, which hands an
// answer without an error key to the step's own Apply and then reports to the caller. Device id
// and session id live in AppConst, where later requests and download addresses pick them up.
// Registration therefore comes before a session token, and StartDeviceSession chooses between the
// two by the stored id.
bool IsAccountTask(const QString &Task)
{
    static const QStringList Tasks = {QStringLiteral("customer_login"), QStringLiteral("customer_register"),
                                      QStringLiteral("customer_forgotten"), QStringLiteral("customer_check"),
                                      QStringLiteral("dealer_check")};
    return Tasks.contains(Task);
}

// The endpoint followed by "/" Task and "&pass=" the escaped server key.
QString DownloadBase(const QString &Task)
{
    // No "?" is added here: the parameters follow the task directly with "&", and callers append
    // theirs the same way.
    return AppConst->ServerURL() + QLatin1Char('/') + Task + QStringLiteral("&pass=") +
           THTTPRequest::EncodeParam(AppConst->ServerKey());
}

// Task, Apply and OnDone move into the completion handler because this function returns before the
// request is done. Apply runs before OnDone, so a caller told of success finds the new ids already
// stored.
THTTPRequestThread *StartSessionStep(std::unique_ptr<THTTPRequest> Request, const QString &Task,
                                     std::function<TSessionResult(const Json &Answer)> Apply, TSessionEvent OnDone)
{
    return THTTPRequestThread::Create(std::move(Request),
                                      [Task, Apply = std::move(Apply), OnDone = std::move(OnDone)](
                                          THTTPRequestThread *, THTTPRequest *Done, int &, qint64, qint64) {
                                          // Kind starts as Ignored and stays so when there is no
                                          // answer object, or when Apply finds nothing usable in
                                          // it.
                                          TSessionResult Result;
                                          Result.HttpResult = Done->ResultCode();
                                          if (Done->ResultCode() != 200) {
                                              Result.ResponseText = Done->ResponseText();
                                              Result.Failure = Done->Failure();
                                          }
                                          const auto Answer = ServerAnswer(*Done, Task);
                                          const QString ErrorKey = ServerErrorKey(Task);
                                          // For a status other than 200 ServerAnswer puts the
                                          // connection text under this same key, so a failed
                                          // connection and an error sent by the server both end
                                          // here.
                                          if (Answer && Answer->contains(ErrorKey.toStdString())) {
                                              Result.Kind = TSessionResult::Failed;
                                              Result.ErrorText = AnswerText(*Answer, ErrorKey.toUtf8().constData());
                                          } else if (Answer) {
                                              // A device id or session that cannot be stored fails the step, so the
                                              // caller still hears of its end.
                                              try {
                                                  // Only Kind is taken over; assigning the whole
                                                  // result would wipe the HTTP status set above.
                                                  Result.Kind = Apply(*Answer).Kind;
                                              } catch (const Exception &Error) {
                                                  Result.Kind = TSessionResult::Failed;
                                                  Result.ErrorText = Error.Message();
                                              }
                                          }
                                          if (OnDone)
                                              OnDone(Result);
                                      });
}

} // namespace

QString ConnectionFailedText()
{
    return sconnectionfailed.Text();
}

QString ConnectionFailedText(const THTTPFailureInfo &Failure)
{
    // The connection text ends with a blank to separate the reason; trimmed removes it when the
    // reason is empty.
    return (ConnectionFailedText() + HTTPFailureReason(Failure)).trimmed();
}

qint64 ServerAnswerLimit()
{
    return ConfigReadMegabytes(Settings::ServerMaxAnswerMb.Key(), Settings::ServerMaxAnswerMb.Default);
}

QString ServerErrorKey(const QString &Task)
{
    return IsAccountTask(Task) || Task == QLatin1String("order_create") ? QStringLiteral("error_msg")
                                                                        : QStringLiteral("error_text");
}

std::unique_ptr<THTTPRequest> NewServerRequest(const QString &Task, int Timeout)
{
    auto Request = std::make_unique<THTTPRequest>(QStringLiteral("POST"));
    Request->SetURL(AppConst->ServerURL());
    Request->SetTimeout(Timeout);
    Request->SetMaxBytes(ServerAnswerLimit());
    Request->AddFormField(QStringLiteral("task"), Task);
    Request->AddFormField(QStringLiteral("pass"), AppConst->ServerKey());
    return Request;
}

void AddDeviceFields(THTTPRequest &Request, const QString &TaskKey)
{
    // TaskKey goes into the token only and is not sent as a field of its own, so it has to be the
    // key the server expects for this task.
    Request.AddFormField(QStringLiteral("dev_id"), QString::number(AppConst->DeviceId()));
    Request.AddFormField(QStringLiteral("dev_token"), AppConst->GetDevToken(TaskKey));
}

std::optional<Json> ServerAnswer(int ResultCode, const QString &ResponseText, const QString &Task)
{
    // The body is not parsed here. Status 404 for "order_create" gives "http_result" 404 and the
    // connection text under "error_msg".
    if (ResultCode != 200)
        return Json{{"http_result", ResultCode},
                    {ServerErrorKey(Task).toStdString(), ConnectionFailedText().toStdString()}};
    Json Answer = ParseJsonText(ResponseText.toUtf8());
    // A JSON array, text or number is no answer object and falls through to the cases below.
    if (Answer.is_object())
        return Answer;
    // Account tasks thus always get an object, and one without an error key here. Other tasks,
    // such as "device_register", get nothing, which StartSessionStep reports as Ignored.
    if (IsAccountTask(Task))
        return Json{{"http_result", 200}};
    return std::nullopt;
}

std::optional<Json> ServerAnswer(const THTTPRequest &Request, const QString &Task)
{
    return ServerAnswer(Request.ResultCode(), Request.ResponseText(), Task);
}

QString AnswerText(const Json &Answer, const char *Name)
{
    const auto Member = Answer.find(Name);
    if (Member == Answer.end())
        return {};
    if (Member->is_string())
        return QString::fromStdString(Member->get<std::string>());
    // An id sent as 17 reads the same as one sent as "17"; true reads as "true". Null, arrays and
    // objects read as empty text.
    if (Member->is_number() || Member->is_boolean())
        return QString::fromStdString(Member->dump());
    return {};
}

qint64 AnswerInteger(const Json &Answer, const char *Name)
{
    const auto Member = Answer.find(Name);
    if (Member == Answer.end())
        return 0;
    // This test has to come before is_number_integer, which is also true for unsigned numbers:
    // 9223372036854775808 would otherwise come out negative instead of 0.
    if (Member->is_number_unsigned()) {
        const quint64 Value = Member->get<quint64>();
        return Value <= quint64(std::numeric_limits<qint64>::max()) ? qint64(Value) : 0;
    }
    if (Member->is_number_integer())
        return Member->get<qint64>();
    if (Member->is_number_float()) {
        // Only a whole number inside the range converts: 2^63 itself is the first value above it.
        constexpr double Above = 9223372036854775808.0;
        const double Value = Member->get<double>();
        // The range is tested before the cast, since converting a double outside it is undefined.
        // 12.0 gives 12 and 12.5 gives 0; NaN fails the comparisons and also gives 0. The lower
        // bound, -2^63, is itself a valid value.
        return Value >= -Above && Value < Above && Value == std::trunc(Value) ? static_cast<qint64>(Value) : 0;
    }
    if (Member->is_string()) {
        bool Ok = false;
        // " 42 " gives 42, while "42.5", an empty text or a number too large for 64 bits gives 0.
        const qint64 Value = QString::fromStdString(Member->get<std::string>()).trimmed().toLongLong(&Ok);
        return Ok ? Value : 0;
    }
    return 0;
}

QString GetDeviceUid()
{
    if (!AppConst->DeviceUid().isEmpty())
        return AppConst->DeviceUid();
    QString Uid;
    // A failure to compute the machine id counts as having none, so the request can still go out
    // with the fallback.
    try {
        Uid = MachineId();
    } catch (const std::exception &) {
        Uid.clear();
    }
    // Leaving before SetDeviceUid means that the next call tries MachineId again.
    if (Uid.isEmpty())
        return QString::fromLatin1(FallbackDeviceUid);
    AppConst->SetDeviceUid(Uid);
    return Uid;
}

THTTPRequestThread *StartDeviceRegister(int Timeout, TSessionEvent OnDone)
{
    const QString Task = QStringLiteral("device_register");
    std::unique_ptr<THTTPRequest> Request = NewServerRequest(Task, Timeout);
    Request->AddFormField(QStringLiteral("dev_uid"), GetDeviceUid());
    Request->AddFormField(QStringLiteral("dev_type"), AppConst->DeviceType());
    Request->AddFormField(QStringLiteral("dev_info"), QString());
    return StartSessionStep(
        std::move(Request), Task,
        [](const Json &Answer) {
            const qint64 DeviceId = AnswerInteger(Answer, "device_id");
            // A missing or unreadable id has already become 0, so one test covers all unusable
            // answers. The upper bound guards the cast to int below: 2147483648 would not fit.
            // Nothing is stored in either case.
            if (DeviceId <= 0 || DeviceId > std::numeric_limits<int>::max())
                return TSessionResult{};
            AppConst->SetDeviceId(static_cast<int>(DeviceId));
            AppConst->SetSessionId(AnswerText(Answer, "session_id"));
            return TSessionResult{TSessionResult::Opened};
        },
        std::move(OnDone));
}

// Needs a stored device id, which identifies the installation to the server.
THTTPRequestThread *StartSessionToken(int Timeout, TSessionEvent OnDone)
{
    const QString Task = QStringLiteral("get_session_token");
    std::unique_ptr<THTTPRequest> Request = NewServerRequest(Task, Timeout);
    Request->AddFormField(QStringLiteral("dev_id"), QString::number(AppConst->DeviceId()));
    return StartSessionStep(
        std::move(Request), Task,
        [](const Json &Answer) {
            const QString Session = AnswerText(Answer, "session_id");
            // An answer without a session id leaves the stored one as it was and ends the step as
            // Ignored.
            if (Session.isEmpty())
                return TSessionResult{};
            AppConst->SetSessionId(Session);
            return TSessionResult{TSessionResult::Opened};
        },
        std::move(OnDone));
}

THTTPRequestThread *StartDeviceSession(int Timeout, TSessionEvent OnDone)
{
    // Device id 0 stands for "not registered yet"; StartDeviceRegister stores only ids above 0, so
    // after one success this takes the token branch. Only the chosen branch moves OnDone.
    return AppConst->DeviceId() == 0 ? StartDeviceRegister(Timeout, std::move(OnDone))
                                     : StartSessionToken(Timeout, std::move(OnDone));
}

QString PackageFileURL(const QString &FileName)
{
    // The address carries the escaped file name, but the token is made from the plain one, for
    // example with the key "get_file_data_cpcatalog.zip".
    return DownloadBase(QStringLiteral("get_file_data")) + QStringLiteral("&filename=") +
           THTTPRequest::EncodeParam(FileName) + QStringLiteral("&dev_id=") + QString::number(AppConst->DeviceId()) +
           QStringLiteral("&dev_token=") + AppConst->GetDevToken(QStringLiteral("get_file_data_") + FileName);
}

QString OrderFileURL(int FileSyncId, const QString &FileName)
{
    // The address names the file by its id alone; the name enters only the token, so it must be
    // passed exactly as the server announced it.
    return DownloadBase(QStringLiteral("get_file_download")) + QStringLiteral("&file_id=") +
           QString::number(FileSyncId) + QStringLiteral("&dev_id=") + QString::number(AppConst->DeviceId()) +
           QStringLiteral("&dev_token=") + AppConst->GetDevToken(QStringLiteral("get_file_download_") + FileName);
}

QString ImageListURL()
{
    return DownloadBase(QStringLiteral("get_image_list")) + QStringLiteral("&dev_id=") +
           QString::number(AppConst->DeviceId()) + QStringLiteral("&dev_token=") +
           AppConst->GetDevToken(QStringLiteral("get_image_list"));
}

QString ProductImageURL(const QString &Name)
{
    // The device goes under "d" here, not "dev_id", and no token is added.
    return DownloadBase(QStringLiteral("get_image")) + QStringLiteral("&d=") + QString::number(AppConst->DeviceId()) +
           QStringLiteral("&w=-1&n=") + THTTPRequest::EncodeParam(Name);
}

QString ShownProductImageURL(const QString &Name)
{
    return DownloadBase(QStringLiteral("get_image")) + QStringLiteral("&w=-1&n=") + THTTPRequest::EncodeParam(Name);
}
