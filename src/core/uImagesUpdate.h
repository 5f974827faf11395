// Picture update: with the picture mode 2 the product pictures arrive with the catalog. The server's picture list is
// compared, on a thread of its own, with the pictures the products name and with "fileslist.crc"; missing or changed
// pictures are fetched, each checked against the server's MD5 before it replaces the old file.
#pragma once

#include "core/uFreshen.h"
#include "core/uPictureList.h"
#include "platform/uThread.h"

#include <QStringList>
#include <mutex>
#include <nlohmann/json.hpp>

// The picture list request. At most one exists; it frees itself once the answer has been handled.
class TImagesUpdate
{
public:
    explicit TImagesUpdate(TUpdateNotifyEvent OnNotify);
    ~TImagesUpdate();
    TImagesUpdate(const TImagesUpdate &) = delete;
    TImagesUpdate &operator=(const TImagesUpdate &) = delete;

    // Sends the picture list request.
    void Start();

private:
    void Answered(const THTTPRequest &Request);

    TUpdateNotifyEvent FOnNotify;
    TRequestThreadRef FRequest;
};

// Compares and fetches on a thread of its own; listed among the picture update threads from its creation until its
// destruction and registered as a holder of the catalog while it runs. Frees itself when it ends. It leaves the
// installation's disk reserve (UpdateDiskReserve) free: when the disk has less room, or a picture cannot be written
// for want of it, the fetching stops and reports -1 in place of 0, UpdateErrorText() telling so with the folder.
class TImagesListUpdateThread : public TThread
{
public:
    // Time-out of one picture request and the shortest time between two progress reports, in milliseconds.
    static constexpr int PictureTimeout = 3000;
    static constexpr int ReportInterval = 1000;

    // Builds the thread on the main thread and starts it. Answer: the picture list answer, with its object
    // "fileslist" (name to MD5).
    static TImagesListUpdateThread *Create(nlohmann::ordered_json Answer, TUpdateNotifyEvent OnNotify);
    ~TImagesListUpdateThread() override;

protected:
    void Execute() override;
    void TerminatedSet() override;

private:
    TImagesListUpdateThread(nlohmann::ordered_json Answer, TUpdateNotifyEvent OnNotify);
    void Compare();
    void Fetch();
    // False (FNoSpace telling why) when the disk has less room than the reserve.
    bool RoomLeft();
    // Fetches one picture into a temporary file, checks it against Md5 and moves it into the picture folder.
    bool FetchPicture(const QString &Name, const QString &Md5);
    void Report(int Code);

    nlohmann::ordered_json FAnswer;
    QStringList FPending; // "name=md5" of every picture to fetch
    TCrcMap FCrcMap;
    int FCurrent = 0;
    bool FChanged = false;
    int FCode = 0;
    TUpdateNotifyEvent FOnNotify;
    qint64 FDiskReserve;     // room the pictures leave free on the disk
    QString FNoSpace;        // why the fetching stopped for want of room (empty: it did not)
    std::mutex FRequestLock; // guards FRequest, the picture request running now
    THTTPRequest *FRequest = nullptr;
};

// Starts the picture update unless one runs (a list request waits or a picture update thread is listed).
void StartImagesUpdate(TUpdateNotifyEvent OnNotify);
// True while a picture update thread is listed.
bool IsImagesUpdateRunning();
// Main thread: drops a waiting list request, asks every picture update thread to stop and waits for them in steps of
// 50 ms, at most 100 steps.
void StopUpdateThreads();
