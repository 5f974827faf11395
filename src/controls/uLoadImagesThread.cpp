// The picture loader of a shown product (see uLoadImagesThread.h).
#include "controls/uLoadImagesThread.h"

#include "core/uHttpRequest.h"
#include "core/uImageSliderLayout.h"
#include "core/uProductPictures.h"
#include "core/uServerExchange.h"

#include <set>

TLoadImagesThread *TLoadImagesThread::Create(TLoadImagesJob Job, TSyncGuard Guard, THandOver HandOver,
                                             std::function<void(TLoadImagesThread &)> OnFinished,
                                             TsImageSlideItems Retired)
{
    std::unique_ptr<TLoadImagesThread> Thread(
        new TLoadImagesThread(std::move(Job), Guard, std::move(HandOver), std::move(Retired)));
    Thread->SetFreeOnTerminate(true);
    if (OnFinished)
        Thread->OnTerminate = [OnFinished = std::move(OnFinished)](TThread &Self) {
            OnFinished(static_cast<TLoadImagesThread &>(Self));
        };
    return Started(std::move(Thread));
}

TLoadImagesThread::TLoadImagesThread(TLoadImagesJob Job, TSyncGuard Guard, THandOver HandOver,
                                     TsImageSlideItems Retired)
    : FJob(std::move(Job)), FGuard(std::move(Guard)), FHandOver(std::move(HandOver)), FRetired(std::move(Retired))
{
}

TLoadImagesThread::~TLoadImagesThread()
{
    Terminate();
    WaitFor();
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
    FRetired.clear();
    if (FJob.PictureList.trimmed().isEmpty())
        return;
    const auto Stop = [this] { return Terminated(); };
    TsImageSlideItems Local = LoadLocalPictures(FJob, Stop);
    std::set<int> Numbers;
    for (const auto &Item : Local)
        Numbers.insert(Item->Number);
    if (!Local.empty() && !Terminated()) {
        ScaleAhead(Local, FJob, int(Local.size()));
        if (!HandOver(Local, false))
            return;
    }
    if (!FJob.Download || Terminated())
        return;

    THTTPRequest Request(QStringLiteral("GET"));
    Request.SetTimeout(ServerTimeout::Picture);
    {
        std::lock_guard Lock(FRequestLock);
        FRequest = &Request;
    }
    TsImageSlideItems Fetched;
    for (const TProductPictureFile &File :
         ProductPictureFiles(FJob.Number, FJob.PictureList, FJob.PictureCount, false)) {
        if (Terminated())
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
        std::lock_guard Lock(FRequestLock);
        FRequest = nullptr;
    }
    if (!Fetched.empty() && !Terminated()) {
        ScaleAhead(Fetched, FJob, int(Numbers.size()));
        HandOver(Fetched, true);
    }
}

void TLoadImagesThread::TerminatedSet()
{
    std::lock_guard Lock(FRequestLock);
    if (FRequest)
        FRequest->Abort();
}

bool TLoadImagesThread::HandOver(TsImageSlideItems &Items, bool Fetched)
{
    Synchronize(FGuard, [&] {
        if (!Terminated() && FHandOver)
            FHandOver(FJob, Items, Fetched);
    });
    return !Terminated();
}
