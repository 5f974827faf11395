// TfFrameBanner: the supplier's banners on the catalog page: the server's list kept in the local database, pictures
// downloaded once into the banner folder, shown one after the other in an image slider, each a link.
#pragma once

#include "app/frames/uFrameBase.h"
#include "core/uHttpRequest.h"

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

class QTimer;
class TNativeQueryJSON;
class TsImageSlider;

class TfFrameBanner : public TfFrameBase
{
    Q_OBJECT

public:
    explicit TfFrameBanner(QWidget *Parent = nullptr);
    // Running downloads are cancelled.
    ~TfFrameBanner() override;

    // Sets the change interval from the catalog and asks the server for the list.
    Q_INVOKABLE void ReloadBanners();
    // The next banner: from the last back to the first, otherwise the one after the shown one.
    void ChangeTimerTimer();
    // Opens the shown banner's link.
    void SliderClick();

    TsImageSlider *Slider() const { return FSlider; }
    QTimer *ChangeTimer() const { return FChangeTimer; }
    // Downloads not finished yet.
    int PendingDownloads() const { return int(FDownloads.size()); }

    QWidget *pImage = nullptr;

private:
    void AnswerLoaded(TNativeQueryJSON *Query);
    void StartDownload(int Id, const QString &FileName, const QString &Path);
    void DownloadDone(THTTPRequestThread *Sender, THTTPRequest *Request, int Status);
    // Adds the picture of Path as banner Id (caption and link from the local table); false when it is no picture.
    bool AddBanner(int Id, const QString &Path);
    void CancelDownloads();
    void StartTimerWhenShowing();

    TsImageSlider *FSlider = nullptr;
    QTimer *FChangeTimer = nullptr;
    std::unique_ptr<TNativeQueryJSON> FQuery;
    // Running downloads by local file; the banners waiting for each file (two rows may share one).
    struct TDownload {
        TRequestThreadRef Thread;
        std::vector<int> Ids;
    };
    QHash<QString, TDownload> FDownloads;
};

// The banner frame on Parent, filling it, header hidden.
TfFrameBanner *CreateFrameBanner(QWidget *Parent);
