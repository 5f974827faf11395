// The kinds of HTTP failures and their Russian words (see uHttpFailure.h).
#include "core/uHttpFailure.h"

#include "core/uDiskSpace.h"
#include "core/uResourceStrings.h"

#include <curl/curl.h>

namespace
{

// Turns the outcome of an HTTP request into a Russian message in two separate steps.
// HTTPFailureOfTransfer maps a libcurl result to a failure kind; kinds that no result code yields,
// such as Empty, TooLarge or NotExpected, are set by the request code. HTTPFailureReason then
// picks the sentence for that kind and fills "%1" from the matching field of THTTPFailureInfo, and
// HTTPFailureText adds the technical detail. The functions keep no state between calls.
const TResourceString sNotFound("uhttpfailure.snotfound", "Сервер %1 не найден.");
const TResourceString sRefused("uhttpfailure.srefused", "Сервер %1 отказал в соединении.");
const TResourceString sNoAnswer("uhttpfailure.snoanswer", "Сервер не ответил: соединение прервано.");
const TResourceString sEmpty("uhttpfailure.sempty", "Сервер прислал пустой ответ.");
const TResourceString sTimedOut("uhttpfailure.stimedout", "Сервер не ответил за %1 с.");
const TResourceString sServerError("uhttpfailure.sservererror", "Сервер ответил ошибкой %1.");
const TResourceString sUnusable("uhttpfailure.sunusable", "Сервер прислал ответ, который нельзя принять (код %1).");
const TResourceString sSecure("uhttpfailure.ssecure", "Не удалось установить защищённое соединение с сервером.");
const TResourceString sTooLarge("uhttpfailure.stoolarge",
                                "Ответ сервера больше допустимого размера (%1): загрузка остановлена.");
const TResourceString sNotExpected("uhttpfailure.snotexpected", "Сервер прислал не тот файл: загрузка остановлена.");
const TResourceString sNoDiskSpace("uhttpfailure.snodiskspace", "Не удалось сохранить файл: %1.");
const TResourceString sWriteFailed("uhttpfailure.swritefailed", "Не удалось сохранить файл %1.");
const TResourceString sCancelled("uhttpfailure.scancelled", "Загрузка прервана.");
const TResourceString sOther("uhttpfailure.sother", "Не удалось связаться с сервером.");
const TResourceString sBytes("uhttpfailure.sbytes", "%1 байт");
const TResourceString sKilobytes("uhttpfailure.skilobytes", "%1 КБ");
const TResourceString sMegabytes("uhttpfailure.smegabytes", "%1 МБ");

// A number of units with one decimal ("." as separator) where it is not whole.
QString UnitsText(qint64 Value, qint64 Unit)
{
    // 1536 with a unit of 1024 gives "1.5", 2048 gives "2". Unit must not be zero.
    return Value % Unit == 0 ? QString::number(Value / Unit) : QString::number(double(Value) / double(Unit), 'f', 1);
}

} // namespace

QString HTTPFailureReason(const THTTPFailureInfo &Failure)
{
    switch (Failure.Kind) {
    case THTTPFailure::None:
        return {};
    case THTTPFailure::NotFound:
        return sNotFound.arg(Failure.Host);
    case THTTPFailure::Refused:
        return sRefused.arg(Failure.Host);
    case THTTPFailure::NoAnswer:
        return sNoAnswer.Text();
    case THTTPFailure::Empty:
        return sEmpty.Text();
    case THTTPFailure::TimedOut:
        // Milliseconds become seconds: 30000 reads "30", 1500 reads "1.5".
        return sTimedOut.arg(UnitsText(Failure.TimeoutMs, 1000));
    case THTTPFailure::ServerError:
        // Statuses 100 to 299 are no errors in themselves, so 204 is worded as an answer that
        // cannot be accepted, while 404 is worded as a server error.
        return (Failure.Status >= 300 || Failure.Status < 100 ? sServerError : sUnusable)
            .arg(QString::number(Failure.Status));
    case THTTPFailure::Secure:
        return sSecure.Text();
    case THTTPFailure::TooLarge:
        return sTooLarge.arg(ByteSizeText(Failure.Limit));
    case THTTPFailure::NotExpected:
        return sNotExpected.Text();
    case THTTPFailure::NoDiskSpace:
        return sNoDiskSpace.arg(NoSpaceText(Failure.File));
    case THTTPFailure::WriteFailed:
        return sWriteFailed.arg(Failure.File);
    case THTTPFailure::Cancelled:
        return sCancelled.Text();
    // Leaves the switch for the shared return below, which also catches a value outside the
    // enumeration. Without a default label, compilers can warn when a new kind has no case.
    case THTTPFailure::Other:
        break;
    }
    return sOther.Text();
}

QString HTTPFailureText(const THTTPFailureInfo &Failure)
{
    const QString Reason = HTTPFailureReason(Failure);
    const QString Detail = Failure.Detail.trimmed();
    // An empty reason means None, so a leftover detail is dropped with it. The detail is trimmed
    // first, so one made of blanks adds no empty second line.
    return Detail.isEmpty() || Reason.isEmpty() ? Reason : Reason + QLatin1Char('\n') + Detail;
}

THTTPFailure HTTPFailureOfTransfer(int CurlCode)
{
    switch (static_cast<CURLcode>(CurlCode)) {
    case CURLE_OK:
        return THTTPFailure::None;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return THTTPFailure::NotFound;
    case CURLE_COULDNT_CONNECT:
        return THTTPFailure::Refused;
    case CURLE_OPERATION_TIMEDOUT:
        return THTTPFailure::TimedOut;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    // The connection closed before the announced length had arrived.
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return THTTPFailure::NoAnswer;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_USE_SSL_FAILED:
        return THTTPFailure::Secure;
    // Also the result when a progress handler throws, since OnTransferInfo then returns 1.
    case CURLE_ABORTED_BY_CALLBACK:
        return THTTPFailure::Cancelled;
    // CURLE_WRITE_ERROR, which follows when a sink refuses data, lands here; FailureOf and
    // TDownload::Failure put the more exact kind in its place.
    default:
        return THTTPFailure::Other;
    }
}

QString ByteSizeText(qint64 Bytes)
{
    constexpr qint64 Kilo = 1024;
    constexpr qint64 Mega = Kilo * Kilo;
    // The bounds are exclusive: 1023 stays in bytes, 1024 becomes "1 КБ".
    if (Bytes < Kilo)
        return sBytes.arg(QString::number(Bytes));
    if (Bytes < Mega)
        return sKilobytes.arg(UnitsText(Bytes, Kilo));
    // Megabytes are the largest unit, so 3 GiB reads "3072 МБ".
    return sMegabytes.arg(UnitsText(Bytes, Mega));
}
