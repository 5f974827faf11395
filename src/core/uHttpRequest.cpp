// HTTP client of the server exchange on libcurl: one easy handle per request, connect and idle time-outs,
// multipart bodies built here byte for byte, downloads that never damage the target file.
#include "core/uHttpRequest.h"

#include "core/uCurlHandle.h"
#include "core/uDigest.h"
#include "core/uDiskSpace.h"
#include "core/uResourceStrings.h"
#include "platform/uExceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <curl/curl.h>
#include <exception>
#include <memory>
#include <mutex>
#include <signal.h>

namespace
{

const TResourceString sOpenFailed("uhttprequest.sopenfailed", "Не удалось открыть файл ");
const TResourceString sWriteFailed("uhttprequest.swritefailed", "Не удалось записать файл ");

constexpr char UserAgent[] = "Mozilla/5.0 (Windows NT 6.1; WOW64)";
// Bytes curl hands over per write call; larger pieces mean fewer calls on fast links.
constexpr long ReceiveBufferSize = 512 * 1024;
// Longest wait for socket activity before the abort flag and the idle time-out are checked again.
constexpr int PollInterval = 100;

struct TProxySetting {
    bool Use = false;
    QString Host;
    QString Port;
    QString User;
    QString Password;
};

std::mutex ProxyLock;
TProxySetting Proxy;

TProxySetting CurrentProxy()
{
    std::lock_guard Lock(ProxyLock);
    return Proxy;
}

void EnsureCurlInitialized()
{
    static const CURLcode Result = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)Result;
}

bool IsUrlUnsafe(unsigned char C)
{
    return C <= 0x20 || C >= 0x7F || std::strchr("\"`<>[\\]^{|}", C) != nullptr;
}

QByteArray PercentEncode(const QByteArray &Bytes, const char *AlsoEscaped)
{
    static const char Hex[] = "0123456789ABCDEF";
    QByteArray Result;
    Result.reserve(Bytes.size() * 3);
    for (const char Ch : Bytes) {
        const auto C = static_cast<unsigned char>(Ch);
        if (IsUrlUnsafe(C) || (C != 0 && std::strchr(AlsoEscaped, C) != nullptr)) {
            Result += '%';
            Result += Hex[C >> 4];
            Result += Hex[C & 0x0F];
        } else {
            Result += Ch;
        }
    }
    return Result;
}

// The "bytes X-Y/Z" value of a Content-Range header gives X; -1 when it cannot be read.
qint64 ContentRangeStart(const QByteArray &Value)
{
    QByteArray Text = Value.trimmed();
    if (!Text.startsWith("bytes "))
        return -1;
    Text = Text.mid(6);
    const qsizetype Dash = Text.indexOf('-');
    bool Ok = false;
    const qint64 Start = Text.left(Dash).trimmed().toLongLong(&Ok);
    return Dash > 0 && Ok ? Start : -1;
}

// libcurl runs without signals (several transfers at once), so a TLS write to a connection that the server has closed
// would raise SIGPIPE and end the program. While a transfer lives, SIGPIPE is blocked on its thread; one raised
// meanwhile is taken before the thread's old mask returns.
class TBrokenPipeGuard
{
public:
    TBrokenPipeGuard()
    {
        sigemptyset(&FPipe);
        sigaddset(&FPipe, SIGPIPE);
        sigset_t Pending;
        FWasPending = sigpending(&Pending) == 0 && sigismember(&Pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &FPipe, &FOldMask);
    }
    ~TBrokenPipeGuard()
    {
        sigset_t Pending;
        if (!FWasPending && sigpending(&Pending) == 0 && sigismember(&Pending, SIGPIPE) == 1) {
            const timespec NoWait{};
            sigtimedwait(&FPipe, nullptr, &NoWait);
        }
        pthread_sigmask(SIG_SETMASK, &FOldMask, nullptr);
    }
    TBrokenPipeGuard(const TBrokenPipeGuard &) = delete;
    TBrokenPipeGuard &operator=(const TBrokenPipeGuard &) = delete;

private:
    sigset_t FPipe;
    sigset_t FOldMask;
    bool FWasPending = false;
};

} // namespace

// One transfer on one easy handle; lives only while the request runs.
struct THTTPRequest::TTransfer {
    using TSink = std::function<bool(const char *Data, size_t Size)>;

    explicit TTransfer(THTTPRequest &Request);
    ~TTransfer();
    TTransfer(const TTransfer &) = delete;
    TTransfer &operator=(const TTransfer &) = delete;

    // Sends the request; Range is an open byte range start (negative: none).
    CURLcode Run(const QByteArray &Url, const QByteArray &Body, qint64 Range, TSink BodySink);
    CURLcode Perform();
    int Status() const;
    // The body length the server announced; -1 while unknown.
    qint64 AnnouncedLength() const;
    // Request body bytes handed to the connection.
    qint64 Uploaded() const;
    // The failure description: status, reason phrase, then the transfer error with its details.
    QString Describe(int StatusCode, CURLcode Code) const;
    // What failed, by the time-out, an abort, the sink's stop (StopReason) or the transfer's result; Detail is
    // Describe's text.
    THTTPFailureInfo FailureOf(int StatusCode, CURLcode Code) const;
    // The sink stops the transfer (it returns false) and says why, for the detail of the failure.
    bool Stop(const QString &Why);
    // Rethrows what a callback raised (a progress handler, a full disk); the transfer was stopped at that point.
    void RethrowCallbackError() const;
    // Runs a callback's work; an exception must not cross libcurl, so it is kept and Stop tells curl to end.
    template <class TResult, class TBody> TResult Guarded(TResult Stop, TBody Body);

    static size_t OnHeader(char *Data, size_t Size, size_t Count, void *User);
    static size_t OnWrite(char *Data, size_t Size, size_t Count, void *User);
    static int OnTransferInfo(void *User, curl_off_t DlTotal, curl_off_t DlNow, curl_off_t UlTotal, curl_off_t UlNow);

    TBrokenPipeGuard PipeGuard; // first: it outlives the handle, whose cleanup may still write
    THTTPRequest &Owner;
    TCurlHeaders Headers; // before the handle, which uses it until it is cleaned up
    TCurlEasy Handle;
    char ErrorBuffer[CURL_ERROR_SIZE] = {};
    QByteArray Reason;
    QByteArray ContentRange;
    TSink Sink;
    qint64 LastBytes = 0; // reports start with the first byte that moved, as the socket reports reads and writes
    std::chrono::steady_clock::time_point LastActivity;
    bool IdleTimedOut = false;
    QString StopReason;
    std::exception_ptr CallbackError;
};

template <class TResult, class TBody> TResult THTTPRequest::TTransfer::Guarded(TResult Stop, TBody Body)
{
    if (CallbackError)
        return Stop;
    try {
        return Body();
    } catch (...) {
        CallbackError = std::current_exception();
        return Stop;
    }
}

void THTTPRequest::TTransfer::RethrowCallbackError() const
{
    if (CallbackError)
        std::rethrow_exception(CallbackError);
}

THTTPRequest::TTransfer::TTransfer(THTTPRequest &Request) : Owner(Request)
{
    EnsureCurlInitialized();
    Owner.FAbortRequested = false;
    Owner.FRunning = true;
    Handle.reset(curl_easy_init());
}

THTTPRequest::TTransfer::~TTransfer()
{
    Owner.FRunning = false;
}

CURLcode THTTPRequest::TTransfer::Run(const QByteArray &Url, const QByteArray &Body, qint64 Range, TSink BodySink)
{
    if (!Handle)
        return CURLE_FAILED_INIT;
    Sink = std::move(BodySink);
    const long Timeout = std::max(Owner.FTimeout, 1);
    curl_easy_setopt(Handle, CURLOPT_URL, Url.constData());
    curl_easy_setopt(Handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(Handle, CURLOPT_USERAGENT, UserAgent);
    curl_easy_setopt(Handle, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(Handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(Handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(Handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(Handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(Handle, CURLOPT_CONNECTTIMEOUT_MS, Timeout);
    curl_easy_setopt(Handle, CURLOPT_BUFFERSIZE, ReceiveBufferSize);
    curl_easy_setopt(Handle, CURLOPT_ERRORBUFFER, ErrorBuffer);
    curl_easy_setopt(Handle, CURLOPT_HEADERFUNCTION, &TTransfer::OnHeader);
    curl_easy_setopt(Handle, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(Handle, CURLOPT_WRITEFUNCTION, &TTransfer::OnWrite);
    curl_easy_setopt(Handle, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(Handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(Handle, CURLOPT_XFERINFOFUNCTION, &TTransfer::OnTransferInfo);
    curl_easy_setopt(Handle, CURLOPT_XFERINFODATA, this);

    const TProxySetting ProxySetting = CurrentProxy();
    QByteArray ProxyAddress, ProxyUser, ProxyPassword;
    if (ProxySetting.Use && !ProxySetting.Host.trimmed().isEmpty()) {
        ProxyAddress = ProxySetting.Host.trimmed().toUtf8();
        if (!ProxySetting.Port.trimmed().isEmpty())
            ProxyAddress += ':' + ProxySetting.Port.trimmed().toUtf8();
        ProxyUser = ProxySetting.User.toUtf8();
        ProxyPassword = ProxySetting.Password.toUtf8();
        curl_easy_setopt(Handle, CURLOPT_PROXY, ProxyAddress.constData());
        if (!ProxyUser.isEmpty()) {
            curl_easy_setopt(Handle, CURLOPT_PROXYUSERNAME, ProxyUser.constData());
            curl_easy_setopt(Handle, CURLOPT_PROXYPASSWORD, ProxyPassword.constData());
        }
    } else {
        // An empty proxy also keeps curl from taking one from the environment.
        curl_easy_setopt(Handle, CURLOPT_PROXY, "");
    }

    QByteArray RangeText;
    if (Range >= 0) {
        RangeText = QByteArray::number(Range) + '-';
        curl_easy_setopt(Handle, CURLOPT_RANGE, RangeText.constData());
    }

    if (!AppendCurlHeader(Headers, "Expect:"))
        return CURLE_OUT_OF_MEMORY;
    if (Owner.FMethod.compare(QLatin1String("POST"), Qt::CaseInsensitive) == 0) {
        curl_easy_setopt(Handle, CURLOPT_POST, 1L);
        curl_easy_setopt(Handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(Body.size()));
        curl_easy_setopt(Handle, CURLOPT_POSTFIELDS, Body.constData());
        if (!Body.isEmpty()) {
            const QByteArray ContentType = "Content-Type: multipart/form-data; boundary=" + Owner.FBoundary.toLatin1();
            if (!AppendCurlHeader(Headers, ContentType.constData()))
                return CURLE_OUT_OF_MEMORY;
        }
    } else if (Owner.FMethod.compare(QLatin1String("GET"), Qt::CaseInsensitive) == 0) {
        curl_easy_setopt(Handle, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(Handle, CURLOPT_CUSTOMREQUEST, Owner.FMethod.toLatin1().constData());
    }
    curl_easy_setopt(Handle, CURLOPT_HTTPHEADER, Headers.get());

    LastActivity = std::chrono::steady_clock::now();
    return Perform();
}

CURLcode THTTPRequest::TTransfer::Perform()
{
    // The transfer runs on a multi handle of its own so that Abort can wake it at once from another thread.
    const TCurlMulti Multi(curl_multi_init());
    if (!Multi || curl_multi_add_handle(Multi, Handle) != CURLM_OK)
        return CURLE_FAILED_INIT;
    {
        std::lock_guard Lock(Owner.FMultiLock);
        Owner.FMulti = Multi.get();
    }
    CURLcode Result = CURLE_OK;
    while (true) {
        int Running = 0;
        if (curl_multi_perform(Multi, &Running) != CURLM_OK) {
            Result = CURLE_FAILED_INIT;
            break;
        }
        if (Running == 0) {
            int Left = 0;
            const CURLMsg *Message = curl_multi_info_read(Multi, &Left);
            Result = Message && Message->msg == CURLMSG_DONE ? Message->data.result : CURLE_FAILED_INIT;
            break;
        }
        if (Owner.FAbortRequested) {
            Result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        // The time-out bounds every wait for data, never the whole transfer.
        if (std::chrono::steady_clock::now() - LastActivity > std::chrono::milliseconds(Owner.FTimeout)) {
            IdleTimedOut = true;
            Result = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        curl_multi_poll(Multi, nullptr, 0, PollInterval, nullptr);
    }
    {
        std::lock_guard Lock(Owner.FMultiLock);
        Owner.FMulti = nullptr;
    }
    curl_multi_remove_handle(Multi, Handle);
    return Result;
}

int THTTPRequest::TTransfer::Status() const
{
    long Code = 0;
    if (Handle)
        curl_easy_getinfo(Handle, CURLINFO_RESPONSE_CODE, &Code);
    return static_cast<int>(Code);
}

qint64 THTTPRequest::TTransfer::AnnouncedLength() const
{
    curl_off_t Length = -1;
    if (Handle)
        curl_easy_getinfo(Handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &Length);
    return static_cast<qint64>(Length);
}

bool THTTPRequest::TTransfer::Stop(const QString &Why)
{
    StopReason = Why;
    return false;
}

qint64 THTTPRequest::TTransfer::Uploaded() const
{
    curl_off_t Bytes = 0;
    if (Handle)
        curl_easy_getinfo(Handle, CURLINFO_SIZE_UPLOAD_T, &Bytes);
    return static_cast<qint64>(Bytes);
}

QString THTTPRequest::TTransfer::Describe(int StatusCode, CURLcode Code) const
{
    QString Text;
    if (StatusCode != 0) {
        Text = QString::number(StatusCode);
        if (!Reason.isEmpty())
            Text += QLatin1Char(' ') + QString::fromUtf8(Reason);
    }
    if (Code == CURLE_OK)
        return Text;
    QString Extended = QString::fromUtf8(ErrorBuffer).trimmed();
    if (IdleTimedOut) {
        Code = CURLE_OPERATION_TIMEDOUT;
        Extended = QStringLiteral("no data for %1 ms").arg(Owner.FTimeout);
    } else if (Owner.FAbortRequested) {
        Code = CURLE_ABORTED_BY_CALLBACK;
        Extended = QStringLiteral("aborted");
    } else if (!StopReason.isEmpty()) {
        Extended = StopReason;
    }
    Text += QLatin1Char(' ') + QString::number(static_cast<int>(Code)) + QLatin1Char(' ') +
            QString::fromUtf8(curl_easy_strerror(Code));
    if (!Extended.isEmpty())
        Text += QStringLiteral(" (") + Extended + QLatin1Char(')');
    return Text;
}

THTTPFailureInfo THTTPRequest::TTransfer::FailureOf(int StatusCode, CURLcode Code) const
{
    THTTPFailureInfo Failure;
    Failure.Status = StatusCode;
    Failure.Host = QUrl::fromEncoded(Owner.FURL).host();
    Failure.TimeoutMs = Owner.FTimeout;
    Failure.Limit = Owner.FMaxBytes;
    if (Owner.FTooLarge)
        Failure.Kind = THTTPFailure::TooLarge;
    else if (IdleTimedOut)
        Failure.Kind = THTTPFailure::TimedOut;
    else if (Owner.FAbortRequested)
        Failure.Kind = THTTPFailure::Cancelled;
    else if (Code != CURLE_OK)
        Failure.Kind = HTTPFailureOfTransfer(Code);
    else
        Failure.Kind = THTTPFailure::ServerError;
    Failure.Detail = Describe(StatusCode, Code).trimmed();
    return Failure;
}

size_t THTTPRequest::TTransfer::OnHeader(char *Data, size_t Size, size_t Count, void *User)
{
    auto *Self = static_cast<TTransfer *>(User);
    const size_t Length = Size * Count;
    return Self->Guarded(size_t(0), [&] {
        const QByteArray Line = QByteArray(Data, static_cast<qsizetype>(Length)).trimmed();
        if (Line.startsWith("HTTP/")) {
            // A new status line (also after "100 Continue"): keep the reason phrase of the last one.
            const qsizetype CodeStart = Line.indexOf(' ');
            const qsizetype ReasonStart = CodeStart < 0 ? -1 : Line.indexOf(' ', CodeStart + 1);
            Self->Reason = ReasonStart < 0 ? QByteArray() : Line.mid(ReasonStart + 1).trimmed();
            Self->ContentRange.clear();
        } else if (Line.size() > 14 && qstrnicmp(Line.constData(), "Content-Range:", 14) == 0) {
            Self->ContentRange = Line.mid(14).trimmed();
        }
        return Length;
    });
}

size_t THTTPRequest::TTransfer::OnWrite(char *Data, size_t Size, size_t Count, void *User)
{
    auto *Self = static_cast<TTransfer *>(User);
    const size_t Length = Size * Count;
    if (Self->Owner.FAbortRequested)
        return 0;
    return Self->Guarded(size_t(0), [&] { return Self->Sink(Data, Length) ? Length : 0; });
}

int THTTPRequest::TTransfer::OnTransferInfo(void *User, curl_off_t DlTotal, curl_off_t DlNow, curl_off_t,
                                            curl_off_t UlNow)
{
    auto *Self = static_cast<TTransfer *>(User);
    if (Self->Owner.FAbortRequested)
        return 1;
    return Self->Guarded(1, [&] {
        const qint64 Bytes = DlNow + UlNow;
        if (Bytes != Self->LastBytes) {
            Self->LastBytes = Bytes;
            if (Self->Owner.FOnProgress)
                Self->Owner.FOnProgress(&Self->Owner, ProgressReason, Bytes, DlTotal);
            // Taken after the report: time the handler spent (on a busy main thread) is no time without data.
            Self->LastActivity = std::chrono::steady_clock::now();
        }
        return 0;
    });
}

THTTPRequest::THTTPRequest(const QString &Method) : FMethod(Method)
{
    const quint32 Random = QRandomGenerator::global()->bounded(2147483647u);
    FBoundary = QStringLiteral("Velc") + QStringLiteral("%1").arg(Random, 8, 16, QLatin1Char('0')).toUpper();
}

THTTPRequest::~THTTPRequest() = default;

void THTTPRequest::SetURL(const QString &Text)
{
    FURL = PercentEncode(Text.toUtf8(), "");
}

QString THTTPRequest::GetURL() const
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(FURL));
}

QString THTTPRequest::EncodeParam(const QString &Text)
{
    return QString::fromLatin1(PercentEncode(Text.toUtf8(), "%;/?:@=&#+"));
}

void THTTPRequest::AddFormField(const QString &Name, const QString &Value)
{
    FBody += "--" + FBoundary.toLatin1() + "\r\n";
    FBody += "Content-Disposition: form-data; name=\"" + Name.toUtf8() + "\"\r\n";
    FBody += "\r\n";
    FBody += Value.toUtf8();
    FBody += "\r\n";
}

bool THTTPRequest::Execute()
{
    FResponseText.clear();
    FDocumentSize = 0;
    FBodySent = false;
    FTooLarge = false;
    FFailure = {};
    QByteArray Body;
    if (!FBody.isEmpty()) {
        Body = FBody + "--" + FBoundary.toLatin1() + "--\r\n";
        FBody.clear();
    }
    const qint64 Limit = FMaxBytes > 0 ? FMaxBytes : DefaultAnswerLimit;
    QByteArray Answer;
    TTransfer Transfer(*this);
    const CURLcode Code = Transfer.Run(FURL, Body, -1, [&](const char *Data, size_t Size) {
        if (Answer.size() + static_cast<qint64>(Size) > Limit || Transfer.AnnouncedLength() > Limit) {
            FTooLarge = true;
            return Transfer.Stop(QStringLiteral("answer longer than %1 bytes").arg(Limit));
        }
        Answer.append(Data, static_cast<qsizetype>(Size));
        return true;
    });
    // An answer cut short counts as no answer: its status must not pass for a complete one.
    const int Status = Code == CURLE_OK ? Transfer.Status() : 0;
    FBodySent = Transfer.Status() != 0 || Transfer.Uploaded() >= Body.size();
    if (Status == 200) {
        FDocumentSize = Answer.size();
        FResponseText = QString::fromUtf8(Answer);
    } else {
        // A stopped answer is described with the status it came with.
        const int Described = FTooLarge ? Transfer.Status() : Status;
        FResponseText = Transfer.Describe(Described, Code);
        FFailure = Transfer.FailureOf(Described, Code);
        FFailure.Limit = Limit;
    }
    FResultCode = Status;
    Transfer.RethrowCallbackError();
    return Status != 0;
}

// Where the bytes of a download go: with Resume an existing file is continued in place (and cut back on failure); any
// other answer goes into a temporary file that replaces the target only on success.
struct THTTPRequest::TDownload {
    enum class TMode { Undecided, Append, Replace, Discard };

    // Opens the file to resume; throws EFileError when it cannot be opened.
    TDownload(THTTPRequest &Request, const QString &Target);
    // The sink of the transfer: takes one piece of the answer; false stops the transfer.
    bool Take(TTransfer &Transfer, const char *Data, size_t Size);
    // At the first piece: append, replace or discard by the answer's status, and stop an answer announced too long.
    bool Decide(TTransfer &Transfer);
    bool Write(TTransfer &Transfer, const char *Data, qint64 Size);
    // A file that failed: a full disk is told apart from other failures.
    void FileFailed(const QFileDevice &File, int Errno);
    // Makes the file final, or puts it back as it was (keeping what came, with KeepPartial, when that is a valid start
    // of the file); false when the download did not succeed.
    bool Finish(bool Success);
    // Why the download failed.
    THTTPFailureInfo Failure(const TTransfer &Transfer, int Status, CURLcode Code) const;

    THTTPRequest &Owner;
    QString FileName;
    QFile Existing;
    qint64 Offset = -1; // where the answer's bytes start in the file (-1: at its start)
    TMode Mode = TMode::Undecided;
    std::unique_ptr<QSaveFile> Replacement;
    QString FileError;
    bool NoSpace = false;
    bool NotExpected = false;
    qint64 Received = 0;
};

THTTPRequest::TDownload::TDownload(THTTPRequest &Request, const QString &Target)
    : Owner(Request), FileName(Target), Existing(Target)
{
    if (!Owner.FResume || !Existing.exists())
        return;
    if (!Existing.open(QIODevice::ReadWrite)) {
        Owner.FFailure = {THTTPFailure::WriteFailed, 0, {}, 0, 0, FileName, Existing.errorString()};
        throw EFileError(sOpenFailed.Text() + FileName + QStringLiteral(": ") + Existing.errorString());
    }
    Offset = Existing.size() > 0 ? Existing.size() : -1;
}

bool THTTPRequest::TDownload::Take(TTransfer &Transfer, const char *Data, size_t Size)
{
    if (Mode == TMode::Undecided && !Decide(Transfer))
        return false;
    if (Mode == TMode::Discard) {
        Received += static_cast<qint64>(Size);
        return true;
    }
    // Where these bytes stand in the file.
    const qint64 Position = std::max<qint64>(Offset, 0) + Received;
    if (Owner.FMaxBytes > 0 && Position + static_cast<qint64>(Size) > Owner.FMaxBytes) {
        Owner.FTooLarge = true;
        return Transfer.Stop(QStringLiteral("file longer than %1 bytes").arg(Owner.FMaxBytes));
    }
    const QByteArray &Start = Owner.FExpectedStart;
    if (Position < Start.size()) {
        const qint64 Count = std::min<qint64>(Start.size() - Position, static_cast<qint64>(Size));
        if (std::memcmp(Data, Start.constData() + Position, static_cast<size_t>(Count)) != 0) {
            NotExpected = true;
            return Transfer.Stop(
                QStringLiteral("the file does not begin with %1").arg(QString::fromLatin1(Start.toHex(' '))));
        }
    }
    return Write(Transfer, Data, static_cast<qint64>(Size));
}

bool THTTPRequest::TDownload::Decide(TTransfer &Transfer)
{
    const int Status = Transfer.Status();
    if (Offset >= 0 && Status == 206 && ContentRangeStart(Transfer.ContentRange) == Offset) {
        Mode = TMode::Append;
        Existing.seek(Offset);
    } else if (Status == 200) {
        // A full answer to a resumed request replaces the file instead of being appended to it.
        Mode = TMode::Replace;
        Offset = -1;
        Replacement = std::make_unique<QSaveFile>(FileName);
        if (!Replacement->open(QIODevice::WriteOnly)) {
            FileFailed(*Replacement, errno);
            return Transfer.Stop(FileError);
        }
    } else {
        Mode = TMode::Discard;
        return true;
    }
    const qint64 Announced = Transfer.AnnouncedLength();
    const qint64 Whole = std::max<qint64>(Offset, 0) + Announced;
    if (Owner.FMaxBytes > 0 && Announced >= 0 && Whole > Owner.FMaxBytes) {
        Owner.FTooLarge = true;
        return Transfer.Stop(
            QStringLiteral("file of %1 bytes announced, more than %2").arg(Whole).arg(Owner.FMaxBytes));
    }
    return true;
}

bool THTTPRequest::TDownload::Write(TTransfer &Transfer, const char *Data, qint64 Size)
{
    QFileDevice &Target = Mode == TMode::Append ? static_cast<QFileDevice &>(Existing) : *Replacement;
    if (!TakeDiskRoom(FileName, Size)) {
        NoSpace = true;
        FileError = QString::fromLocal8Bit(strerror(ENOSPC));
        return Transfer.Stop(FileError);
    }
    errno = 0;
    if (Target.write(Data, Size) != Size) {
        FileFailed(Target, errno);
        return Transfer.Stop(FileError);
    }
    Received += Size;
    return true;
}

void THTTPRequest::TDownload::FileFailed(const QFileDevice &File, int Errno)
{
    NoSpace = File.error() == QFileDevice::ResourceError || IsNoSpaceError(Errno);
    FileError = File.errorString();
}

bool THTTPRequest::TDownload::Finish(bool Success)
{
    Success = Success && Received > 0 && (Mode == TMode::Append || Mode == TMode::Replace) && FileError.isEmpty();
    if (Success && Mode == TMode::Replace && !Replacement->commit()) {
        FileFailed(*Replacement, errno);
        Success = false;
    }
    if (Success && Mode == TMode::Append && !Existing.flush()) {
        FileFailed(Existing, errno);
        Success = false;
    }
    if (Success)
        return true;
    // Bytes that arrived in order are a valid start of the file: with KeepPartial they stay for a resume.
    const bool Keep = Owner.FKeepPartial && Received > 0 && FileError.isEmpty() && !Owner.FTooLarge && !NotExpected;
    if (Replacement && !(Keep && Replacement->commit()))
        Replacement->cancelWriting();
    if (Mode == TMode::Append && !(Keep && Existing.flush()))
        Existing.resize(Offset);
    return false;
}

THTTPFailureInfo THTTPRequest::TDownload::Failure(const TTransfer &Transfer, int Status, CURLcode Code) const
{
    THTTPFailureInfo Failure = Transfer.FailureOf(Status, Code);
    Failure.Detail = Owner.FResponseText;
    if (NotExpected) {
        Failure.Kind = THTTPFailure::NotExpected;
    } else if (!FileError.isEmpty()) {
        Failure.Kind = NoSpace ? THTTPFailure::NoDiskSpace : THTTPFailure::WriteFailed;
        Failure.File = FileName;
        if (Code == CURLE_OK)
            Failure.Detail += QStringLiteral(" (") + FileError + QLatin1Char(')');
    } else if (Failure.Kind == THTTPFailure::ServerError && (Status == 200 || Status == 206) &&
               Mode != TMode::Discard) {
        Failure.Kind = THTTPFailure::Empty;
    }
    return Failure;
}

bool THTTPRequest::DownloadToFile(const QString &FileName, bool AddMD5)
{
    FResponseText.clear();
    FDocumentSize = 0;
    FTooLarge = false;
    FFailure = {};
    TDownload Download(*this, FileName);
    QByteArray Url = FURL;
    if (AddMD5 && QFileInfo::exists(FileName))
        Url += "&md5=" + FileMd5(FileName).toLatin1();

    TTransfer Transfer(*this);
    const CURLcode Code = Transfer.Run(Url, QByteArray(), Download.Offset, [&](const char *Data, size_t Size) {
        return Download.Take(Transfer, Data, Size);
    });
    const int Status = Transfer.Status();
    const bool Success = Download.Finish(Code == CURLE_OK && !FAbortRequested);

    FResponseText = QString::number(Status) + QStringLiteral(": ") + QString::fromUtf8(Transfer.Reason) +
                    QStringLiteral(" Size:") + QString::number(Download.Received);
    if (Code != CURLE_OK)
        FResponseText += Transfer.Describe(0, Code);
    FResultCode = Code == CURLE_OK ? Status : 0;
    if (Success)
        FDocumentSize = Download.Received;
    else
        FFailure = Download.Failure(Transfer, Status, Code);
    Transfer.RethrowCallbackError();
    if (Download.NoSpace)
        throw ENoDiskSpace(FailureReason());
    if (!Download.FileError.isEmpty())
        throw EFileError(sWriteFailed.Text() + FileName + QStringLiteral(": ") + Download.FileError);
    return Success;
}

void THTTPRequest::Abort()
{
    std::lock_guard Lock(FMultiLock);
    if (!FRunning)
        return;
    FAbortRequested = true;
    if (FMulti)
        curl_multi_wakeup(static_cast<CURLM *>(FMulti));
}

void THTTPRequest::SetProxy(bool Use, const QString &Host, const QString &Port, const QString &User,
                            const QString &Password)
{
    std::lock_guard Lock(ProxyLock);
    Proxy = TProxySetting{Use, Host, Port, User, Password};
}

namespace
{

// The running request threads; never freed, so threads still ending while the program exits can unlist themselves.
TThreadList<THTTPRequestThread *> &RequestThreads()
{
    static auto *List = new TThreadList<THTTPRequestThread *>;
    return *List;
}

} // namespace

THTTPRequestThread *THTTPRequestThread::Create(std::unique_ptr<THTTPRequest> Request, TDoneEvent OnDone, int Delay)
{
    return Started(
        std::unique_ptr<THTTPRequestThread>(new THTTPRequestThread(std::move(Request), std::move(OnDone), Delay)));
}

THTTPRequestThread::THTTPRequestThread(std::unique_ptr<THTTPRequest> Request, TDoneEvent OnDone, int Delay)
    : FRequest(std::move(Request)), FOnDone(std::move(OnDone))
{
    SetStartDelay(std::max(Delay, 0));
    SetFreeOnTerminate(true);
    RequestThreads().Add(this);
}

THTTPRequestThread::~THTTPRequestThread()
{
    RequestThreads().Remove(this);
}

void THTTPRequestThread::Cancel()
{
    FOnDone = nullptr;
    FRequest->Abort();
    Terminate();
}

TRequestThreadRef::TRequestThreadRef(THTTPRequestThread *Thread)
    : FThread(Thread), FAlive(Thread ? Thread->FAlive : std::weak_ptr<int>())
{
}

bool TRequestThreadRef::Cancel() const
{
    THTTPRequestThread *Thread = Get();
    if (Thread)
        Thread->Cancel();
    return Thread != nullptr;
}

void THTTPRequestThread::Execute()
{
    try {
        FRequest->Execute();
    } catch (const std::exception &) {
        // A request that raised has failed; the handler sees it through ResultCode and ResponseText.
    }
    ReportDone();
}

void THTTPRequestThread::ReportDone()
{
    if (Terminated())
        return;
    Synchronize([this] {
        if (Terminated() || !FOnDone)
            return;
        int Status = FStatus;
        // A copy: the handler may cancel this thread, which drops FOnDone while it runs.
        const TDoneEvent Handler = FOnDone;
        Handler(this, FRequest.get(), Status, FA, FB);
        FStatus = Status;
    });
}

THTTPDownloadFileThread *THTTPDownloadFileThread::Create(std::unique_ptr<THTTPRequest> Request, TDoneEvent OnDone,
                                                         const QString &FileName, int Delay)
{
    return Started(std::unique_ptr<THTTPDownloadFileThread>(
        new THTTPDownloadFileThread(std::move(Request), std::move(OnDone), FileName, Delay)));
}

THTTPDownloadFileThread::THTTPDownloadFileThread(std::unique_ptr<THTTPRequest> Request, TDoneEvent OnDone,
                                                 const QString &FileName, int Delay)
    : THTTPRequestThread(std::move(Request), std::move(OnDone), Delay), FFileName(FileName),
      FLastReport(std::chrono::steady_clock::now())
{
}

void THTTPDownloadFileThread::Execute()
{
    Request()->SetOnProgress([this](THTTPRequest *, int Reason, qint64 Bytes, qint64 Expected) {
        if (Reason != THTTPRequest::ProgressReason || Terminated())
            return;
        FA = Bytes;
        FB = Expected;
        FStatus = StatusProgress;
        if (std::chrono::steady_clock::now() - FLastReport >= ProgressInterval) {
            ReportDone();
            FLastReport = std::chrono::steady_clock::now();
        }
    });
    bool Saved = false;
    try {
        Saved = Request()->DownloadToFile(FFileName, false);
    } catch (const std::exception &) {
        Saved = false;
    }
    FStatus = Saved ? StatusSuccess : StatusFailure;
    Request()->SetOnProgress(nullptr);
    ReportDone();
}

void StopRequestThreads()
{
    {
        auto Threads = RequestThreads().Lock();
        for (THTTPRequestThread *Thread : *Threads)
            Thread->Cancel();
    }
    WaitWhile([] { return RequestThreads().Count() > 0; }, 10, 50);
}

int RequestThreadCount()
{
    return RequestThreads().Count();
}
