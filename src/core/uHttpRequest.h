// HTTP client of the server exchange: one request object per exchange (method, URL, multipart form, time-out,
// resume, progress), carried out by libcurl, and the worker threads that run requests and report on the main thread.
#pragma once

#include "core/uHttpFailure.h"
#include "platform/uThread.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

class THTTPRequest
{
public:
    // Reason code of a progress report.
    static constexpr int ProgressReason = 997;
    static constexpr int DefaultTimeout = 90000;
    // The largest answer Execute keeps in memory when MaxBytes is not set.
    static constexpr qint64 DefaultAnswerLimit = qint64(32) << 20;
    // Sender, reason, bytes so far, expected size (0 while unknown).
    using TProgressEvent = std::function<void(THTTPRequest *Sender, int Reason, qint64 Bytes, qint64 Expected)>;

    explicit THTTPRequest(const QString &Method);
    ~THTTPRequest();
    THTTPRequest(const THTTPRequest &) = delete;
    THTTPRequest &operator=(const THTTPRequest &) = delete;

    const QString &Method() const { return FMethod; }

    // The URL is kept percent-encoded: control bytes, blanks, bytes above 0x7E and " ` < > [ \ ] ^ { | } are
    // escaped; separators and "%" stay, so escapes written by EncodeParam pass unchanged.
    void SetURL(const QString &Text);
    QString GetURL() const;
    const QByteArray &EncodedURL() const { return FURL; }
    // The text escaped as one query value: what SetURL escapes plus % ; / ? : @ = & # +.
    static QString EncodeParam(const QString &Text);

    // Appends one part to the multipart form body.
    void AddFormField(const QString &Name, const QString &Value);
    const QByteArray &Body() const { return FBody; }
    const QString &Boundary() const { return FBoundary; }

    // Sends the request; true when an answer of any status arrived. The body is sent once and then emptied. An answer
    // longer than MaxBytes (DefaultAnswerLimit when not set) is stopped as soon as it is known to be, and counts as no
    // answer (ResultCode 0, TooLarge).
    bool Execute();
    // Saves the answer into FileName; true only when it was saved. On failure the file stays as it was (see
    // KeepPartial).
    // With Resume the bytes from the file's current size on are asked for and appended. With AddMD5 the URL
    // carries the MD5 of the existing file so the server can answer that nothing changed.
    // Throws EFileError when the file cannot be opened or written (ENoDiskSpace when the disk is full); Failure()
    // tells so as well.
    bool DownloadToFile(const QString &FileName, bool AddMD5);
    // Stops the running request from another thread; does nothing when no request runs.
    void Abort();

    int Timeout() const { return FTimeout; }
    void SetTimeout(int Milliseconds) { FTimeout = Milliseconds; }
    bool Resume() const { return FResume; }
    void SetResume(bool Value) { FResume = Value; }
    // With KeepPartial a download that breaks off keeps the bytes that arrived in the file (appended to a resumed
    // file, or as the start of the file), so that a later request can resume it.
    bool KeepPartial() const { return FKeepPartial; }
    void SetKeepPartial(bool Value) { FKeepPartial = Value; }
    // The largest file DownloadToFile saves (0: no limit), and the largest answer Execute takes. A longer answer is
    // stopped as soon as it is announced or would pass the limit, before those bytes are written, and nothing of it is
    // kept (KeepPartial or not); TooLarge tells so.
    qint64 MaxBytes() const { return FMaxBytes; }
    void SetMaxBytes(qint64 Value) { FMaxBytes = Value; }
    bool TooLarge() const { return FTooLarge; }
    // The bytes a downloaded file begins with (a file kind's signature); an answer that starts the file and begins
    // otherwise is stopped at once and nothing of it is kept. Empty: any.
    const QByteArray &ExpectedStart() const { return FExpectedStart; }
    void SetExpectedStart(const QByteArray &Value) { FExpectedStart = Value; }
    int Tag() const { return FTag; }
    void SetTag(int Value) { FTag = Value; }
    const QString &TagString() const { return FTagString; }
    void SetTagString(const QString &Value) { FTagString = Value; }
    void SetOnProgress(TProgressEvent Handler) { FOnProgress = std::move(Handler); }

    int ResultCode() const { return FResultCode; }
    const QString &ResponseText() const { return FResponseText; }
    // Why the last request brought no usable answer (kind None after a usable one), its Russian reason, and the reason
    // with the technical detail (ResponseText, a file error) on the line beneath.
    const THTTPFailureInfo &Failure() const { return FFailure; }
    QString FailureReason() const { return HTTPFailureReason(FFailure); }
    QString FailureText() const { return HTTPFailureText(FFailure); }
    qint64 DocumentSize() const { return FDocumentSize; }
    // After Execute: true when the whole request body was handed to the connection. False means the server cannot
    // have received all of it (the connection failed before, or broke while sending).
    bool BodySent() const { return FBodySent; }

    // The proxy every request uses from its next start on; off and empty at program start.
    static void SetProxy(bool Use, const QString &Host, const QString &Port, const QString &User,
                         const QString &Password);

    struct TTransfer;
    struct TDownload;

private:
    friend struct TTransfer;
    friend struct TDownload;

    QString FMethod;
    QByteArray FURL;
    int FTimeout = DefaultTimeout;
    bool FResume = false;
    bool FKeepPartial = false;
    qint64 FMaxBytes = 0;
    bool FTooLarge = false;
    QByteArray FExpectedStart;
    THTTPFailureInfo FFailure;
    int FTag = 0;
    QString FTagString;
    QString FBoundary;
    QByteArray FBody;
    int FResultCode = 0;
    QString FResponseText;
    qint64 FDocumentSize = 0;
    bool FBodySent = false;
    TProgressEvent FOnProgress;
    std::atomic<bool> FRunning{false};
    std::atomic<bool> FAbortRequested{false};
    std::mutex FMultiLock; // guards FMulti, the curl multi handle of the running transfer
    void *FMulti = nullptr;
};

// Runs one request on a worker thread of its own and calls OnDone on the main thread when it has ended. The thread
// owns the request, is listed among the running request threads and frees itself (and the request) when it ends.
class THTTPRequestThread : public TThread
{
public:
    // Status of a download report: progress (A bytes so far, B expected size), success, failure.
    static constexpr int StatusProgress = THTTPRequest::ProgressReason;
    static constexpr int StatusSuccess = 1;
    static constexpr int StatusFailure = 0;
    // Sender thread, its request, status (the handler may change it), A, B.
    using TDoneEvent =
        std::function<void(THTTPRequestThread *Sender, THTTPRequest *Request, int &Status, qint64 A, qint64 B)>;

    // Makes a thread for Request, lists it and starts it; the request is sent after Delay ms. The thread frees itself
    // once its final handler has run (or it was cancelled): keep a TRequestThreadRef to reach it later.
    static THTTPRequestThread *Create(std::unique_ptr<THTTPRequest> Request, TDoneEvent OnDone, int Delay = 0);
    ~THTTPRequestThread() override;

    THTTPRequest *Request() const { return FRequest.get(); }
    // Main thread: drops the handler, aborts the running request and asks the thread to stop. The thread may be gone
    // once its final handler has run or StopRequestThreads has cancelled it: owners that cancel later keep a
    // TRequestThreadRef instead of the pointer.
    void Cancel();

protected:
    // Takes Request over and lists the thread; it runs once started (see Create).
    THTTPRequestThread(std::unique_ptr<THTTPRequest> Request, TDoneEvent OnDone, int Delay);
    void Execute() override;
    // Calls OnDone on the main thread with the current status, A and B, unless the thread was cancelled.
    void ReportDone();

    int FStatus = 0;
    qint64 FA = 0;
    qint64 FB = 0;

private:
    friend class TRequestThreadRef;

    std::unique_ptr<THTTPRequest> FRequest;
    TDoneEvent FOnDone;
    std::shared_ptr<int> FAlive = std::make_shared<int>(0); // expires when the thread is freed
};

// A reference to a request thread that reads as null once the thread has been freed, so an owner (a window that
// closes, a query that reopens) can cancel its request at any time. Main thread only.
class TRequestThreadRef
{
public:
    TRequestThreadRef() = default;
    TRequestThreadRef(THTTPRequestThread *Thread);

    THTTPRequestThread *Get() const { return FAlive.expired() ? nullptr : FThread; }
    // Cancels the thread when it still exists; true when it did.
    bool Cancel() const;

private:
    THTTPRequestThread *FThread = nullptr;
    std::weak_ptr<int> FAlive;
};

// Runs one download into a file; OnDone gets progress reports (status 997, at most one per 100 ms) and then one
// final call with status 1 (saved) or 0 (failed).
class THTTPDownloadFileThread : public THTTPRequestThread
{
public:
    static constexpr std::chrono::milliseconds ProgressInterval{100};

    // Makes a download thread for Request into FileName, lists it and starts it; see THTTPRequestThread::Create.
    static THTTPDownloadFileThread *Create(std::unique_ptr<THTTPRequest> Request, TDoneEvent OnDone,
                                           const QString &FileName, int Delay = 0);

    const QString &FileName() const { return FFileName; }

protected:
    THTTPDownloadFileThread(std::unique_ptr<THTTPRequest> Request, TDoneEvent OnDone, const QString &FileName,
                            int Delay);
    void Execute() override;

private:
    QString FFileName;
    std::chrono::steady_clock::time_point FLastReport;
};

// Main thread: cancels every running request thread, then waits for them in 10 ms steps, at most 50 steps.
void StopRequestThreads();
// Number of request threads that have not ended yet.
int RequestThreadCount();
