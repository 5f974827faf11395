// The picture loader of the shown product: a thread that waits for the product to load, decodes its picture files,
// then, when pictures are fetched on demand, asks the server for newer ones, scales each picture for the slider
// ahead, and hands the pictures to the main thread by synchronous calls. A newer product stops the one being loaded.
// The decoding, most of the work, runs on a thread of lower priority, so that it never keeps the main thread waiting.
#pragma once

#include "controls/usImageSlider.h"
#include "platform/uThread.h"

#include <QSize>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class THTTPRequest;

// What the loader loads for one shown product.
struct TLoadImagesJob {
    int ProductId = -1;
    quint64 Generation = 0; // the shown product's generation, compared at the hand-over
    QString Number;
    QString PictureList;
    int PictureCount = 3;  // pictures per product
    bool Download = false; // pictures are fetched from the server on demand
    // The slider's size and preview size, to scale pictures ahead for it (empty: no scaling ahead).
    QSize SliderSize;
    int PreviewWidth = TsImageSlider::DefaultPreviewSize;
    int PreviewHeight = TsImageSlider::DefaultPreviewSize;
};

// One loader serves a picture frame for its whole life, so that showing a product neither starts nor ends a thread.
class TLoadImagesThread : public TThread
{
public:
    // Main thread: takes the pictures of one pass (local files first, then the fetched ones). Items the handler leaves
    // in the list are freed by the thread.
    using THandOver = std::function<void(const TLoadImagesJob &Job, TsImageSlideItems &Items, bool Fetched)>;
    // Main thread: the loader is done with Job, loaded or stopped for a newer one.
    using TJobDone = std::function<void(const TLoadImagesJob &Job)>;

    // Makes a self-freeing loader and starts it; it waits for jobs until it is terminated. HandOver and JobDone run
    // only while Guard is alive; OnFinished (main thread, also when the guard has died) when the loader has ended,
    // just before it frees itself.
    static TLoadImagesThread *Create(TSyncGuard Guard, THandOver HandOver, TJobDone JobDone,
                                     std::function<void(TLoadImagesThread &)> OnFinished);
    ~TLoadImagesThread() override;

    // Any thread: Job is loaded next. A job being loaded stops at its next step (a running download is aborted) and
    // hands nothing more over; a job still waiting is dropped without a JobDone.
    void Load(TLoadImagesJob Job);
    // Any thread: the job being loaded stops as for Load, and a job still waiting is dropped.
    void Cancel();
    // Any thread: pictures no longer shown, freed on the loader's thread (freeing full-size pictures takes the memory
    // system long enough to be felt on the main thread).
    void Retire(TsImageSlideItems Items);

    // Decodes a picture file (see TsImageSlideItem::ReadPicture).
    using TReadPicture = std::function<QImage(const QString &FileName)>;

    // Decodes the product's pictures that exist in the picture folder, each by Read (on the calling thread when
    // empty); stops early when Stop says so. Safe on any thread.
    static TsImageSlideItems LoadLocalPictures(const TLoadImagesJob &Job, const std::function<bool()> &Stop,
                                               const TReadPicture &Read = {});
    // Scales each item's picture to the sizes the slider will show it at with Count pictures.
    static void ScaleAhead(TsImageSlideItems &Items, const TLoadImagesJob &Job, int Count);

protected:
    TLoadImagesThread(TSyncGuard Guard, THandOver HandOver, TJobDone JobDone);
    void Execute() override;
    // Also stops a running download and wakes the waiting loader.
    void TerminatedSet() override;

private:
    void LoadJob(const TLoadImagesJob &Job, const TReadPicture &Read);
    // True when the job being loaded should stop.
    bool Stopping() const { return Terminated() || FStopJob.load(); }
    // Stops the job being loaded; under FLock.
    void StopJob();
    // Hands Items over on the main thread; false when the job should stop.
    bool HandOver(const TLoadImagesJob &Job, TsImageSlideItems &Items, bool Fetched);

    TSyncGuard FGuard;
    THandOver FHandOver;
    TJobDone FJobDone;
    std::mutex FLock;
    std::condition_variable FWake;
    std::optional<TLoadImagesJob> FNext; // the job to load next, under FLock
    TsImageSlideItems FRetired;          // to be freed, under FLock
    std::atomic<bool> FStopJob{false};   // the job being loaded should stop
    THTTPRequest *FRequest = nullptr;    // the running download, under FLock
};
