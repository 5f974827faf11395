// The picture loader of a shown product (see uLoadImagesThread.h).
#include "controls/uLoadImagesThread.h"

#include "core/uHttpRequest.h"
#include "core/uImageSliderLayout.h"
#include "core/uProductPictures.h"
#include "core/uServerExchange.h"

#include <set>
#include <thread>

namespace
{

// A thread of lowered priority that decodes one picture file at a time for the loader, which waits for it. Decoding
// starts no threads, so nothing else inherits the lowered priority: the loader's scaling and conversions, which run
// on Qt's shared thread pool, keep the program's usual one.
class TPictureReader
{
public:
    TPictureReader() : FThread([this] { Run(); }) {}
    ~TPictureReader()
    {
        {
            std::lock_guard Lock(FLock);
            FQuit = true;
        }
        FWake.notify_all();
        FThread.join();
    }
    TPictureReader(const TPictureReader &) = delete;
    TPictureReader &operator=(const TPictureReader &) = delete;

    // The file's picture, decoded on the reader's thread (null when it is no readable picture).
    QImage Read(const QString &FileName)
    {
        std::unique_lock Lock(FLock);
        FFileName = FileName;
        FPicture = QImage();
        FPending = true;
        FWake.notify_all();
        FWake.wait(Lock, [this] { return !FPending; });
        return std::exchange(FPicture, QImage());
    }

private:
    void Run()
    {
        LowerCurrentThreadPriority();
        std::unique_lock Lock(FLock);
        for (;;) {
            FWake.wait(Lock, [this] { return FQuit || FPending; });
            if (FQuit)
                return;
            const QString FileName = FFileName;
            Lock.unlock();
            QImage Picture;
            try {
                Picture = TsImageSlideItem::ReadPicture(FileName);
            } catch (...) {
                // Out of memory for this picture: it is left out, as an unreadable one.
            }
            Lock.lock();
            FPicture = std::move(Picture);
            FPending = false;
            FWake.notify_all();
        }
    }

    std::mutex FLock;
    std::condition_variable FWake;
    QString FFileName;     // the file to decode, under FLock
    QImage FPicture;       // its picture, under FLock
    bool FPending = false; // a Read waits for FPicture
    bool FQuit = false;
    std::thread FThread; // last: starts once the members above are made
};

// A new item with the picture Read decoded from FileName; null when it gave none.
std::unique_ptr<TsImageSlideItem> ItemFromFile(const QString &FileName, const TLoadImagesThread::TReadPicture &Read)
{
    auto Item = std::make_unique<TsImageSlideItem>();
    if (!Item->TakePicture(Read ? Read(FileName) : TsImageSlideItem::ReadPicture(FileName), FileName))
        return nullptr;
    return Item;
}

} // namespace

TLoadImagesThread *TLoadImagesThread::Create(TSyncGuard Guard, THandOver HandOver, TJobDone JobDone,
                                             std::function<void(TLoadImagesThread &)> OnFinished)
{
    std::unique_ptr<TLoadImagesThread> Thread(
        new TLoadImagesThread(std::move(Guard), std::move(HandOver), std::move(JobDone)));
    Thread->SetFreeOnTerminate(true);
    if (OnFinished)
        Thread->OnTerminate = [OnFinished = std::move(OnFinished)](TThread &Self) {
            OnFinished(static_cast<TLoadImagesThread &>(Self));
        };
    return Started(std::move(Thread));
}

TLoadImagesThread::TLoadImagesThread(TSyncGuard Guard, THandOver HandOver, TJobDone JobDone)
    : FGuard(std::move(Guard)), FHandOver(std::move(HandOver)), FJobDone(std::move(JobDone))
{
}

TLoadImagesThread::~TLoadImagesThread()
{
    Terminate();
    WaitFor();
}

void TLoadImagesThread::Load(TLoadImagesJob Job)
{
    std::lock_guard Lock(FLock);
    StopJob();
    FNext = std::move(Job);
    FWake.notify_all();
}

void TLoadImagesThread::Cancel()
{
    std::lock_guard Lock(FLock);
    StopJob();
    FNext.reset();
}

void TLoadImagesThread::Retire(TsImageSlideItems Items)
{
    if (Items.empty())
        return;
    std::lock_guard Lock(FLock);
    for (auto &Item : Items)
        FRetired.push_back(std::move(Item));
    FWake.notify_all();
}

void TLoadImagesThread::StopJob()
{
    FStopJob = true;
    if (FRequest)
        FRequest->Abort();
}

TsImageSlideItems TLoadImagesThread::LoadLocalPictures(const TLoadImagesJob &Job, const std::function<bool()> &Stop,
                                                       const TReadPicture &Read)
{
    TsImageSlideItems Items;
    for (const TProductPictureFile &File : ProductPictureFiles(Job.Number, Job.PictureList, Job.PictureCount, true)) {
        if (Stop && Stop())
            break;
        // A file that is no readable picture is left out; the product's other pictures still show.
        if (auto Item = ItemFromFile(File.Path, Read)) {
            Item->Number = File.Index;
            Items.push_back(std::move(Item));
        }
    }
    return Items;
}

void TLoadImagesThread::ScaleAhead(TsImageSlideItems &Items, const TLoadImagesJob &Job, int Count)
{
    if (Job.SliderSize.isEmpty())
        return;
    const TSliderLayout Layout = SliderLayout(Job.SliderSize, Count, Job.PreviewWidth, Job.PreviewHeight);
    if (!Layout.Drawable)
        return;
    for (auto &Item : Items) {
        const QRect Large = FitPicture(Item->Picture().size(), Layout.PictureArea, true);
        if (!Large.isEmpty())
            Item->Scaled(Large.size());
        if (!Layout.Previews.empty()) {
            const QRect Small = FitPicture(Item->Picture().size(), PreviewPictureRect(Layout.Previews.front()), true);
            if (!Small.isEmpty())
                Item->ScaledPreview(Small.size());
        }
    }
}

void TLoadImagesThread::Execute()
{
    // Decoding photos keeps a processor busy for a while at each product shown; the main thread, which the user is
    // moving through the products with, comes first.
    TPictureReader Reader;
    const TReadPicture Read = [&Reader](const QString &FileName) { return Reader.Read(FileName); };
    while (!Terminated()) {
        std::optional<TLoadImagesJob> Job;
        TsImageSlideItems Retired;
        {
            std::unique_lock Lock(FLock);
            FWake.wait(Lock, [this] { return Terminated() || FNext || !FRetired.empty(); });
            Retired.swap(FRetired);
            if (FNext && !Terminated()) {
                Job.swap(FNext);
                FStopJob = false;
            }
        }
        Retired.clear();
        if (!Job)
            continue;
        LoadJob(*Job, Read);
        Synchronize(FGuard, [&] {
            if (FJobDone)
                FJobDone(*Job);
        });
    }
    TsImageSlideItems Retired;
    {
        std::lock_guard Lock(FLock);
        Retired.swap(FRetired);
    }
}

void TLoadImagesThread::LoadJob(const TLoadImagesJob &Job, const TReadPicture &Read)
{
    if (Job.PictureList.trimmed().isEmpty())
        return;
    const auto Stop = [this] { return Stopping(); };
    TsImageSlideItems Local = LoadLocalPictures(Job, Stop, Read);
    std::set<int> Numbers;
    for (const auto &Item : Local)
        Numbers.insert(Item->Number);
    if (!Local.empty() && !Stopping()) {
        ScaleAhead(Local, Job, int(Local.size()));
        if (!HandOver(Job, Local, false))
            return;
    }
    if (!Job.Download || Stopping())
        return;

    THTTPRequest Request(QStringLiteral("GET"));
    Request.SetTimeout(ServerTimeout::Picture);
    {
        std::lock_guard Lock(FLock);
        FRequest = &Request;
    }
    TsImageSlideItems Fetched;
    for (const TProductPictureFile &File : ProductPictureFiles(Job.Number, Job.PictureList, Job.PictureCount, false)) {
        if (Stopping())
            break;
        if (!FetchProductPicture(Request, File))
            continue;
        if (auto Item = ItemFromFile(File.Path, Read)) {
            Item->Number = File.Index;
            Numbers.insert(File.Index);
            Fetched.push_back(std::move(Item));
        }
    }
    {
        std::lock_guard Lock(FLock);
        FRequest = nullptr;
    }
    if (!Fetched.empty() && !Stopping()) {
        ScaleAhead(Fetched, Job, int(Numbers.size()));
        HandOver(Job, Fetched, true);
    }
}

void TLoadImagesThread::TerminatedSet()
{
    std::lock_guard Lock(FLock);
    StopJob();
    FWake.notify_all();
}

bool TLoadImagesThread::HandOver(const TLoadImagesJob &Job, TsImageSlideItems &Items, bool Fetched)
{
    Synchronize(FGuard, [&] {
        if (!Stopping() && FHandOver)
            FHandOver(Job, Items, Fetched);
    });
    return !Stopping();
}
