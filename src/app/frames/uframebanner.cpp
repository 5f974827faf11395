// The banner frame (see uframebanner.h).
#include "app/frames/uframebanner.h"

#include "controls/usImageSlider.h"
#include "core/uAppEnv.h"
#include "core/uBannerList.h"
#include "core/uConst.h"
#include "core/uNativeSQLJson.h"
#include "core/udiskcache.h"
#include "platform/uExceptions.h"
#include "platform/uPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QVBoxLayout>

// Shows the supplier's banners as a slide show. ReloadBanners asks the server for the list;
// AnswerLoaded stores the rows in the local table, refills the slider from pictures already on
// disk and starts a download for the others. DownloadDone turns each file that arrives into slides
// through AddBanner, which reads caption and link back from that table. FDownloads, keyed by local
// file path, ties a running request to the banner ids waiting for it. The change timer runs only
// once the slider has a slide.
TfFrameBanner::TfFrameBanner(QWidget *Parent) : TfFrameBase(Parent)
{
    setObjectName(QStringLiteral("fFrameBanner"));
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    pImage = new QWidget(this);
    pImage->setObjectName(QStringLiteral("pImage"));
    Layout->addWidget(pImage);
    auto *ImageLayout = new QVBoxLayout(pImage);
    ImageLayout->setContentsMargins(0, 0, 0, 0);
    FSlider = new TsImageSlider(pImage);
    FSlider->SetPreviewWidth(2);
    FSlider->SetPreviewHeight(2);
    FSlider->SetSelectPreview(false);
    FSlider->SetShowNoImage(false);
    ImageLayout->addWidget(FSlider);
    connect(FSlider, &TsImageSlider::Clicked, this, &TfFrameBanner::SliderClick);

    FChangeTimer = new QTimer(this);
    // Holds only until ReloadBanners puts the catalog's interval in its place; the timer is not
    // started here.
    FChangeTimer->setInterval(15000);
    connect(FChangeTimer, &QTimer::timeout, this, &TfFrameBanner::ChangeTimerTimer);
    SetShowHeader(false);
    SetMargin(40);
    // The banners' pages and pictures go through the disk cache: it is made now when nothing made it yet.
    DiskCache();
}

TfFrameBanner::~TfFrameBanner()
{
    CancelDownloads();
}

void TfFrameBanner::CancelDownloads()
{
    for (const TDownload &Download : std::as_const(FDownloads))
        Download.Thread.Cancel();
    // With the entries gone, a later StartDownload for the same path makes a new request instead
    // of joining a cancelled one.
    FDownloads.clear();
}

void TfFrameBanner::ReloadBanners()
{
    FChangeTimer->setInterval(AppConst->BannerInterval());
    FQuery = std::make_unique<TNativeQueryJSON>();
    FQuery->SetRequest(NewBannerListRequest());
    FQuery->OnLoaded = [this](TNativeQueryJSON *Query) { AnswerLoaded(Query); };
    FQuery->Open();
}

void TfFrameBanner::AnswerLoaded(TNativeQueryJSON *Query)
{
    // A failed request leaves the stored list, the slides and the running downloads untouched.
    if (Query->HasError)
        return;
    const std::vector<TBannerRow> Rows = ReadBannerRows(*Query);
    // The new list is stored whole before anything shown changes, so a refused store leaves all as it was.
    StoreBanners(Rows);
    CancelDownloads();
    FSlider->Clear();
    QDir().mkpath(BannerImagesDir);
    for (const TBannerRow &Row : Rows) {
        const QString Path = BannerLocalPath(Row.FileName);
        // A name that cannot be kept in the banner folder is no banner.
        if (Path.isEmpty())
            continue;
        // Pictures on disk become slides within this loop, the others only when their download
        // ends, so a later row can be in the slider before an earlier one.
        if (QFile::exists(Path)) {
            auto Item = TsImageSlideItem::FromFile(Path);
            if (Item) {
                Item->SetCaption(Row.Title);
                Item->SetLink(Row.Href);
                FSlider->AddItem(Path, std::move(Item));
                continue;
            }
            // A damaged picture on disk is fetched again instead of blocking the banners after it.
            QFile::remove(Path);
        }
        StartDownload(Row.Id, Row.FileName, Path);
    }
    StartTimerWhenShowing();
}

void TfFrameBanner::StartDownload(int Id, const QString &FileName, const QString &Path)
{
    // One request per file: if rows 4 and 9 name the same picture, the second call only makes Ids
    // {4, 9}, and two threads never write the same path.
    auto Found = FDownloads.find(Path);
    if (Found != FDownloads.end()) {
        Found->Ids.push_back(Id);
        return;
    }
    auto Request = std::make_unique<THTTPRequest>(QStringLiteral("GET"));
    Request->SetURL(BannerPictureURL(FileName));
    Request->SetTag(Id);
    // The path is the key by which DownloadDone finds the entry again; the tag set above holds
    // just the first id.
    Request->SetTagString(Path);
    Request->SetMaxBytes(MaxBannerPictureBytes);
    THTTPDownloadFileThread *Thread = THTTPDownloadFileThread::Create(
        std::move(Request),
        [this](THTTPRequestThread *Sender, THTTPRequest *Request, int &Status, qint64, qint64) {
            DownloadDone(Sender, Request, Status);
        },
        Path);
    FDownloads.insert(Path, TDownload{Thread, {Id}});
}

void TfFrameBanner::DownloadDone(THTTPRequestThread *, THTTPRequest *Request, int Status)
{
    // Progress reports use the same callback and must not remove the entry.
    if (Status == THTTPRequestThread::StatusProgress)
        return;
    const QString Path = Request->TagString();
    const auto Found = FDownloads.find(Path);
    if (Found == FDownloads.end())
        return;
    // Copied because erasing the entry destroys its list.
    const std::vector<int> Ids = Found->Ids;
    FDownloads.erase(Found);
    if (Status != THTTPRequestThread::StatusSuccess)
        return;
    bool Added = false;
    // AddBanner stands on the left of || so that it runs for every id, even after one has
    // succeeded.
    for (const int Id : Ids)
        Added = AddBanner(Id, Path) || Added;
    // What came is no picture: it goes, so the next reload asks for it again.
    if (!Added)
        QFile::remove(Path);
    StartTimerWhenShowing();
}

bool TfFrameBanner::AddBanner(int Id, const QString &Path)
{
    if (QFileInfo(Path).size() > MaxBannerPictureBytes)
        return false;
    auto Item = TsImageSlideItem::FromFile(Path);
    if (!Item)
        return false;
    QString Title, Href;
    try {
        if (!ReadStoredBanner(Id, Title, Href))
            return false;
    } catch (const Exception &) {
        // A failed read of the table counts as a missing row and does not escape into the download
        // callback.
        return false;
    }
    Item->SetCaption(Title);
    Item->SetLink(Href);
    return FSlider->AddItem(Path, std::move(Item));
}

void TfFrameBanner::StartTimerWhenShowing()
{
    // Starting an active timer would begin its interval again: with 15 seconds and a picture
    // arriving every 5, the banner would not change until the downloads ended.
    if (!FChangeTimer->isActive() && FSlider->Count() > 0)
        FChangeTimer->start();
}

void TfFrameBanner::ChangeTimerTimer()
{
    const int Count = FSlider->Count();
    if (Count == 0)
        return;
    const int Shown = FSlider->ImageIndex();
    // With three slides the index goes 0, 1, 2, 0; a single slide stays at 0.
    FSlider->SetImageIndex(Shown >= Count - 1 ? 0 : Shown + 1);
}

void TfFrameBanner::SliderClick()
{
    const TsImageSlideItem *Item = FSlider->GetItem(FSlider->ImageIndex());
    if (Item && !Item->Link().isEmpty())
        OpenUrl(Item->Link());
}

TfFrameBanner *CreateFrameBanner(QWidget *Parent)
{
    return new TfFrameBanner(Parent);
}
