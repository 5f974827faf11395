// Server exchange envelope: POST requests to the endpoint with "task" and "pass", the answer object every answer
// handler reads, the device session (device uid, registration, session token) and the GET download addresses.
#pragma once

#include "core/uHttpRequest.h"

#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

// Time-outs of server requests, in milliseconds.
namespace ServerTimeout
{
inline constexpr int Default = THTTPRequest::DefaultTimeout;
inline constexpr int Short = 10000;  // session, sync, hashes, login, package download
inline constexpr int Picture = 3000; // one picture
} // namespace ServerTimeout

// "Ошибка соединения с сервером. " (with its trailing blank): the error text of an answer that did not come with 200.
QString ConnectionFailedText();
// The message of a request that brought no answer: ConnectionFailedText and the reason in Russian (no answer, the
// server's error code, refused, time-out, too large), on one line; the transport's detail (Failure.Detail) is shown
// beneath it by the caller.
QString ConnectionFailedText(const THTTPFailureInfo &Failure);
// The largest JSON answer of the server that the program takes, in bytes: the settings key "server/maxanswermb"
// (32 MB by default). Every request NewServerRequest makes carries it.
qint64 ServerAnswerLimit();
// Used as device uid for one request when no per-machine id can be computed (never stored).
inline constexpr char FallbackDeviceUid[] = "VELC7CAT4LOG9DEV2UID";

// The key under which a task's answers report failure: "error_msg" for the account tasks and "order_create",
// "error_text" for every other task.
QString ServerErrorKey(const QString &Task);

// A POST request to the endpoint (AppConst ServerURL) carrying "task" and "pass" (the server key), whose answer may
// take ServerAnswerLimit() bytes; the caller adds the task's own fields in their order.
std::unique_ptr<THTTPRequest> NewServerRequest(const QString &Task, int Timeout = ServerTimeout::Default);
// Adds "dev_id" (the device id in decimal) and "dev_token" (the token for TaskKey).
void AddDeviceFields(THTTPRequest &Request, const QString &TaskKey);

// The answer object of a finished request of Task:
// - status 200 with a JSON object: that object;
// - any other status: {"http_result": status, <error key>: ConnectionFailedText()};
// - status 200 without a JSON object: for the account tasks {"http_result": 200}; for every other task nothing,
//   which ends the step without a message.
std::optional<nlohmann::ordered_json> ServerAnswer(int ResultCode, const QString &ResponseText, const QString &Task);
std::optional<nlohmann::ordered_json> ServerAnswer(const THTTPRequest &Request, const QString &Task);

// Members of an answer object; a missing member reads as empty text or 0.
QString AnswerText(const nlohmann::ordered_json &Answer, const char *Name);
// A whole number, or a text holding one, that a 64-bit integer holds; anything else (also a number outside that
// range) reads as 0.
qint64 AnswerInteger(const nlohmann::ordered_json &Answer, const char *Name);

// The device uid: the stored one (local constant DeviceUid), else the per-machine id, stored now; FallbackDeviceUid for
// this request when neither can be had.
QString GetDeviceUid();

// How a device session step ended.
struct TSessionResult {
    enum TKind {
        Opened,  // device id (registration) and session id stored
        Failed,  // error answer (ErrorText holds the error key's text), or the answer could not be stored (its error)
        Ignored, // no usable answer: nothing stored, nothing to show
    };
    TKind Kind = Ignored;
    QString ErrorText;
    int HttpResult = 0;       // status of the answer; 0 when no answer came
    QString ResponseText;     // the request's failure description when the status was not 200
    THTTPFailureInfo Failure; // then also why, for its Russian reason and detail (kind None after a 200 answer)
};
using TSessionEvent = std::function<void(const TSessionResult &Result)>;

// Each starts its request on a request thread and calls OnDone on the main thread after storing what the answer
// gave. The returned thread frees itself; an owner that may cancel it keeps it as a TRequestThreadRef.
// "device_register" with "dev_uid", "dev_type", "dev_info": a "device_id" above 0 is stored with the session id.
THTTPRequestThread *StartDeviceRegister(int Timeout, TSessionEvent OnDone);
// "get_session_token" with "dev_id": a non-empty "session_id" becomes the session id.
THTTPRequestThread *StartSessionToken(int Timeout, TSessionEvent OnDone);
// Registers when the installation has no device id yet, otherwise opens a session.
THTTPRequestThread *StartDeviceSession(int Timeout, TSessionEvent OnDone);

// GET addresses (to pass to SetURL); parameter values are escaped as query values.
// The package file FileName ("cpcatalog.zip", "win32appupdate.zip").
QString PackageFileURL(const QString &FileName);
// The server's list of pictures with their MD5.
QString ImageListURL();
// One product picture.
QString ProductImageURL(const QString &Name);
// One product picture fetched for a product being shown (the device is not named).
QString ShownProductImageURL(const QString &Name);
// A file the server attached to an order: its server id and its name as the server announced it.
QString OrderFileURL(int FileSyncId, const QString &FileName);
