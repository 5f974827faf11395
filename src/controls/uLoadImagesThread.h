// The picture loader of a shown product: on a thread of its own it decodes the product's picture files, then, when
// pictures are fetched on demand, asks the server for newer ones, scales each picture for the slider ahead, and hands
// the pictures to the main thread by synchronous calls.
#pragma once

#include "controls/usImageSlider.h"
#include "platform/uThread.h"

#include <QSize>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class THTTPRequest;

// What one loader loads.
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

class TLoadImagesThread : public TThread
{
public:
    // Main thread: takes the pictures of one pass (local files first, then the fetched ones). Items the handler leaves
    // in the list are freed by the thread.
    using THandOver = std::function<void(const TLoadImagesJob &Job, TsImageSlideItems &Items, bool Fetched)>;

    // Makes a self-freeing loader for Job and starts it. HandOver runs only while Guard is alive; OnFinished (main
    // thread, also when the guard has died) when the loader has ended, just before it frees itself. Retired are
    // pictures the slider no longer shows: the loader frees them on its own thread, since freeing full-size pictures
    // takes the memory system long enough to be felt on the main thread.
    static TLoadImagesThread *Create(TLoadImagesJob Job, TSyncGuard Guard, THandOver HandOver,
                                     std::function<void(TLoadImagesThread &)> OnFinished,
                                     TsImageSlideItems Retired = {});
    ~TLoadImagesThread() override;

    const TLoadImagesJob &Job() const { return FJob; }

    // Decodes the product's pictures that exist in the picture folder and scales them for the slider; stops early
    // when Stop says so. Safe on any thread.
    static TsImageSlideItems LoadLocalPictures(const TLoadImagesJob &Job, const std::function<bool()> &Stop);
    // Scales each item's picture to the sizes the slider will show it at with Count pictures.
    static void ScaleAhead(TsImageSlideItems &Items, const TLoadImagesJob &Job, int Count);

protected:
    TLoadImagesThread(TLoadImagesJob Job, TSyncGuard Guard, THandOver HandOver, TsImageSlideItems Retired);
    void Execute() override;
    // Also stops a running download.
    void TerminatedSet() override;

private:
    // Hands Items over on the main thread; false when the loader should stop.
    bool HandOver(TsImageSlideItems &Items, bool Fetched);

    TLoadImagesJob FJob;
    TSyncGuard FGuard;
    THandOver FHandOver;
    TsImageSlideItems FRetired; // freed as the thread begins
    std::mutex FRequestLock;
    THTTPRequest *FRequest = nullptr; // the running download, under FRequestLock
};
