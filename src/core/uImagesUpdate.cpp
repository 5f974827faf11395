// The picture update: list request, comparison and picture downloads (see uImagesUpdate.h).
#include "core/uImagesUpdate.h"

#include "core/uAppEnv.h"
#include "core/uCatalogUsers.h"
#include "core/uDigest.h"
#include "core/uDiskSpace.h"
#include "core/uFreshenSetup.h"
#include "core/uNativeSQLLite3.h"
#include "core/uProductPictures.h"
#include "core/uResourceStrings.h"
#include "core/uServerExchange.h"
#include "platform/uExceptions.h"
#include "platform/uPlatform.h"

#include <QFile>
#include <chrono>
#include <filesystem>

using Json = nlohmann::ordered_json;

namespace
{

const TResourceString sPicturesStopped("uimagesupdate.spicturesstopped",
                                       "Загрузка изображений остановлена (%1 из %2): %3.");
const TResourceString sBelowReserve("uimagesupdate.sbelowreserve", "%1: свободно меньше %2");

constexpr int ListTimeout = 90000;
constexpr int StopStepMs = 50;
constexpr int StopSteps = 100;

// The list request still waiting for its answer, or null. It is read and written without a lock,
// so it belongs to the main thread.
TImagesUpdate *CurrentUpdate = nullptr;

TThreadList<TImagesListUpdateThread *> &UpdateThreads()
{
    static auto *List = new TThreadList<TImagesListUpdateThread *>; // never freed: threads may end during exit
    return *List;
}

// Moves a file over another in one step (the old file stays until the new one is in place).
bool ReplaceFile(const QString &From, const QString &To)
{
    std::error_code Error;
    // The error_code overload turns a failed move into a false result, which FetchPicture counts
    // as a picture not fetched.
    std::filesystem::rename(QFile::encodeName(From).toStdString(), QFile::encodeName(To).toStdString(), Error);
    return !Error;
}

} // namespace

TImagesUpdate::TImagesUpdate(TUpdateNotifyEvent OnNotify) : FOnNotify(std::move(OnNotify)) {}

// Cancelling drops the handler that captured this object, so an answer arriving later cannot reach
// freed memory.
TImagesUpdate::~TImagesUpdate()
{
    if (CurrentUpdate == this)
        CurrentUpdate = nullptr;
    FRequest.Cancel();
}

void TImagesUpdate::Start()
{
    auto Request = std::make_unique<THTTPRequest>(QStringLiteral("GET"));
    Request->SetURL(ImageListURL());
    Request->SetTimeout(ListTimeout);
    Request->SetMaxBytes(ServerAnswerLimit());
    FRequest = THTTPRequestThread::Create(std::move(Request), [this](THTTPRequestThread *, THTTPRequest *Done, int &,
                                                                     qint64, qint64) { Answered(*Done); });
}

// Self deletes this object on every return path. An empty, failed or listless answer therefore
// ends the update without any call to OnNotify.
void TImagesUpdate::Answered(const THTTPRequest &Request)
{
    // Whatever the answer, this request's part ends here; a usable list goes on to a thread.
    std::unique_ptr<TImagesUpdate> Self(this);
    if (Request.ResponseText().isEmpty())
        return;
    auto Answer = ServerAnswer(Request, QStringLiteral("get_image_list"));
    if (!Answer || Answer->contains("error_text"))
        return;
    const auto Files = Answer->find("fileslist");
    if (Files == Answer->end() || !Files->is_object() || Files->empty())
        return;
    TImagesListUpdateThread::Create(std::move(*Answer), FOnNotify);
}

TImagesListUpdateThread *TImagesListUpdateThread::Create(Json Answer, TUpdateNotifyEvent OnNotify)
{
    return Started(
        std::unique_ptr<TImagesListUpdateThread>(new TImagesListUpdateThread(std::move(Answer), std::move(OnNotify))));
}

TImagesListUpdateThread::TImagesListUpdateThread(Json Answer, TUpdateNotifyEvent OnNotify)
    : FAnswer(std::move(Answer)), FOnNotify(std::move(OnNotify)), FDiskReserve(UpdateDiskReserve())
{
    SetFreeOnTerminate(true);
    // Listed before the thread is started, so IsImagesUpdateRunning already counts it when Create
    // returns.
    UpdateThreads().Add(this);
}

// The wait belongs in this destructor, because Execute uses members of this class that are
// destroyed right after it. Leaving the list comes last, so a count of zero means the work has
// ended.
TImagesListUpdateThread::~TImagesListUpdateThread()
{
    Terminate();
    WaitFor();
    UpdateThreads().Remove(this);
}

// Breaks off the running download so that a stop need not wait for its time-out. The lock is held
// during Abort because FRequest points to a local object of FetchPicture.
void TImagesListUpdateThread::TerminatedSet()
{
    std::lock_guard Lock(FRequestLock);
    if (FRequest)
        FRequest->Abort();
}

void TImagesListUpdateThread::Execute()
{
    // Registered as a holder of the catalog: a catalog installation stops this thread before it swaps the files.
    TCatalogUse Use([this] { Terminate(); });
    FChanged = false;
    try {
        Compare();
        Fetch();
    } catch (const std::exception &Error) {
        DebugOutput(QStringLiteral("Обновление изображений прервано: ") + QString::fromUtf8(Error.what()));
    }
    // Also after an interruption: the pictures verified so far are kept in the list.
    if (FChanged && !SaveCrcMap(FilesListCrcFile(), FCrcMap))
        DebugOutput(QStringLiteral("Не удалось записать ") + FilesListCrcFile());
}

void TImagesListUpdateThread::Compare()
{
    QStringList Names;
    {
        TNativeQuerySqlite3 Query(CatalogDBFile, TSqliteOpenMode::ReadOnly);
        Names = ProductPictureNames(Query);
    }
    FCrcMap = LoadCrcMap(FilesListCrcFile());
    TServerPictureList Server = ServerPictureList(FAnswer);
    // The parsed answer is not needed after this, so its memory is released before the long
    // download phase.
    FAnswer = Json();
    FPending = PicturesToFetch(Names, Server, FCrcMap, ProductImagesDir, FChanged, [this] { return Terminated(); });
}

// Ends in one of three ways: ucIdle after the whole list, even if single pictures failed; ucFailed
// when room ran out; no final report at all when the thread was stopped.
void TImagesListUpdateThread::Fetch()
{
    if (Terminated())
        return;
    using Clock = std::chrono::steady_clock;
    auto LastReport = Clock::now();
    for (qsizetype I = 0; I < FPending.size(); ++I) {
        // Counted from 1 and set before the room check, so a stop at the tenth of 40 pictures is
        // reported as 10 of 40.
        FCurrent = int(I + 1);
        if (!RoomLeft())
            break;
        const QString &Entry = FPending[I];
        // Split at the last "=", since a file name may contain one itself: "a=b.jpg=0cc1" gives
        // "a=b.jpg" and "0cc1".
        const qsizetype Equals = Entry.lastIndexOf(QLatin1Char('='));
        const QString Name = Entry.left(Equals);
        const QString Md5 = Entry.mid(Equals + 1);
        // A failed picture is passed over without touching its entry in the map, and the loop goes
        // on with the next one.
        if (FetchPicture(Name, Md5) && !Terminated()) {
            FCrcMap.insert(Name, Md5);
            FChanged = true;
        }
        if (Terminated())
            return;
        if (!FNoSpace.isEmpty())
            break;
        if (Clock::now() - LastReport >= std::chrono::milliseconds(ReportInterval)) {
            Report(ucPictureProgress);
            LastReport = Clock::now();
        }
    }
    if (Terminated())
        return;
    if (FNoSpace.isEmpty()) {
        Report(ucIdle);
        return;
    }
    const QString Text = sPicturesStopped.Text().arg(FCurrent).arg(FPending.size()).arg(FNoSpace);
    // The text is set before ucFailed is reported, so the handler can already read it.
    Synchronize([Text] { SetUpdateErrorText(Text); });
    Report(ucFailed);
}

bool TImagesListUpdateThread::RoomLeft()
{
    // The pictures leave the same room free on the disk as a package installation does.
    const qint64 Free = DiskFreeBytes(ProductImagesDir);
    // A negative figure is not taken as lack of room. Once FNoSpace is set it is not cleared, so
    // the fetching cannot resume in this thread.
    if (Free >= 0 && Free < FDiskReserve)
        FNoSpace = sBelowReserve.arg(NoSpaceText(ProductImagesDir), ByteSizeText(FDiskReserve));
    return FNoSpace.isEmpty();
}

bool TImagesListUpdateThread::FetchPicture(const QString &Name, const QString &Md5)
{
    // One fixed name is enough because the thread fetches its pictures one after another.
    const QString Download = TempDir + QStringLiteral("picture.download");
    THTTPRequest Request(QStringLiteral("GET"));
    Request.SetURL(ProductImageURL(Name));
    Request.SetTimeout(PictureTimeout);
    Request.SetMaxBytes(MaxFetchedPictureBytes);
    {
        std::lock_guard Lock(FRequestLock);
        FRequest = &Request;
    }
    bool Saved = false;
    try {
        // A stop that came before FRequest was set found nothing to abort, so the flag is tested
        // again before sending.
        Saved = !Terminated() && Request.DownloadToFile(Download, false);
    } catch (const ENoDiskSpace &) {
        // A full disk ends the whole run through FNoSpace, while the handler below gives up only
        // this picture.
        FNoSpace = NoSpaceText(Download);
    } catch (const Exception &) {
        Saved = false;
    }
    {
        std::lock_guard Lock(FRequestLock);
        // Must be cleared before Request goes out of scope, or TerminatedSet would abort a
        // destroyed object.
        FRequest = nullptr;
    }
    // A picture that does not match the server's MD5 (cut short, an error page) never replaces the old one.
    const bool Verified = Saved && SameHash(FileMd5(Download), Md5) && ReplaceFile(Download, ProductImagesDir + Name);
    // Clears away a partial or rejected download; after a successful move there is nothing left
    // under this name.
    QFile::remove(Download);
    return Verified;
}

void TImagesListUpdateThread::Report(int Code)
{
    FCode = Code;
    const int Current = FCurrent;
    const int Count = int(FPending.size());
    Synchronize([this, Code, Current, Count] {
        if (FOnNotify)
            FOnNotify(Code, Current, Count);
    });
}

// A call made while an update is under way is dropped, and its OnNotify is never called.
void StartImagesUpdate(TUpdateNotifyEvent OnNotify)
{
    if (CurrentUpdate || IsImagesUpdateRunning())
        return;
    CurrentUpdate = new TImagesUpdate(std::move(OnNotify));
    CurrentUpdate->Start();
}

bool IsImagesUpdateRunning()
{
    return UpdateThreads().Count() > 0;
}

void StopUpdateThreads()
{
    // The destructor also resets CurrentUpdate, and with no request waiting the delete does
    // nothing.
    delete CurrentUpdate;
    {
        // A thread must take this list to remove itself, so the listed threads stay alive during
        // the loop. The lock has to be released before the wait below, or none of them could leave
        // the list.
        auto Threads = UpdateThreads().Lock();
        for (TImagesListUpdateThread *Thread : *Threads)
            Thread->Terminate();
    }
    // Gives up after 100 steps of 50 ms, about 5 seconds, so threads may still be listed on
    // return.
    WaitWhile(IsImagesUpdateRunning, StopStepMs, StopSteps);
}
