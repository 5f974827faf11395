// The picture loader of a shown product (see uLoadImagesThread.h).
#include "controls/uLoadImagesThread.h"

#include "core/uHttpRequest.h"
#include "core/uImageSliderLayout.h"
#include "core/uProductPictures.h"
#include "core/uServerExchange.h"

#include <set>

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

TsImageSlideItems TLoadImagesThread::LoadLocalPictures(const TLoadImagesJob &Job, const std::function<bool()> &Stop)
{
    TsImageSlideItems Items;
    for (const TProductPictureFile &File : ProductPictureFiles(Job.Number, Job.PictureList, Job.PictureCount, true)) {
        if (Stop && Stop())
            break;
        // A file that is no readable picture is left out; the product's other pictures still show.
        if (auto Item = TsImageSlideItem::FromFile(File.Path)) {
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
        LoadJob(*Job);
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

void TLoadImagesThread::LoadJob(const TLoadImagesJob &Job)
{
    if (Job.PictureList.trimmed().isEmpty())
        return;
    const auto Stop = [this] { return Stopping(); };
    TsImageSlideItems Local = LoadLocalPictures(Job, Stop);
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
        if (auto Item = TsImageSlideItem::FromFile(File.Path)) {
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
