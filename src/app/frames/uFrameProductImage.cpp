// The product picture frame (see uFrameProductImage.h).
#include "app/frames/uFrameProductImage.h"

#include "app/dialogs/uProductDetail.h"
#include "app/frames/uFrameHeader.h"
#include "controls/usHtmlLabel.h"
#include "controls/usImageSlider.h"
#include "core/uConst.h"
#include "core/uConstModes.h"
#include "core/uResourceStrings.h"

#include <QVBoxLayout>

namespace
{

// Shows one product's pictures in a slider, filled by a loader that works in the background.
// ShowProduct() empties the slider, raises the generation and starts a job carrying that number;
// TakePictures() accepts results whose number is still current. Pictures leaving the slider are
// handed to the loader to be freed. The loader is created on first need and may end by itself, so
// the frame holds a plain pointer that the ended callback clears, guarded by the FAlive token.
const TResourceString sTitleImage("uframeproductimage.stitle", "Изображение");

} // namespace

TfFrameProductImage::TfFrameProductImage(QWidget *Parent) : TfFrameBase(Parent)
{
    setObjectName(QStringLiteral("fFrameProductImage"));
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    const TFrameHeader Header = CreateFrameHeader(this, Layout);
    pHeader = Header.pHeader;
    FrameCaption = Header.FrameCaption;
    FSlider = new TsImageSlider(this);
    Layout->addWidget(FSlider, 1);
    connect(FSlider, &TsImageSlider::Clicked, this, &TfFrameProductImage::FrameClick);
    SetTitle(sTitleImage.Text());
}

TfFrameProductImage::~TfFrameProductImage()
{
    // The token goes first: from here on the ended callback finds it expired and does not touch
    // the frame. The slider still exists at this point, so its pictures can be handed over before
    // the loader is told to stop.
    FAlive.reset();
    if (FLoader) {
        FLoader->Retire(FSlider->TakeItems());
        FLoader->Terminate();
    }
}

void TfFrameProductImage::SetImages(TImageList *Toolbar16)
{
    FrameCaption->SetImages(Toolbar16);
}

void TfFrameProductImage::TitleChanging(QString &NewTitle)
{
    FrameCaption->SetCaption(FrameHeaderCaption(33, NewTitle));
}

void TfFrameProductImage::ShowHeaderChanged(bool Value)
{
    pHeader->setVisible(Value);
}

void TfFrameProductImage::ShowProduct(int ProductId, const QString &Number, const QString &PictureList)
{
    FProductId = ProductId;
    FNumber = Number;
    FPictureList = PictureList;
    // Raised before the job is built, so the first load has generation 1 and 0 stays free to mean
    // that nothing is loading.
    ++FGeneration;
    Retire(FSlider->TakeItems());
    // The open detail window follows at once with no picture selected (-1); TakePictures() calls
    // it again when pictures arrive.
    if (ProductId != -1 && IsProductDetailVisible())
        ShowProductDetail(this, ProductId, -1, PictureList, Number);
    if (!PictureList.trimmed().isEmpty())
        StartLoader();
    else {
        // With nothing to load, the earlier product's job is cancelled and no longer counts as
        // loading. A loader is not created just for this.
        FLoadingGeneration = 0;
        if (FLoader)
            FLoader->Cancel();
    }
}

void TfFrameProductImage::ShowProductDetails(const TFocusedProduct &Product)
{
    ShowProduct(Product.ProductId, Product.Number, Product.Pictures);
}

void TfFrameProductImage::ClearPictures()
{
    // Product and generation stay unchanged; just the slider is emptied.
    Retire(FSlider->TakeItems());
}

void TfFrameProductImage::Retire(TsImageSlideItems Items)
{
    // The check keeps an empty hand-over from creating a loader.
    if (!Items.empty())
        Loader().Retire(std::move(Items));
}

TLoadImagesThread &TfFrameProductImage::Loader()
{
    if (!FLoader) {
        const std::weak_ptr<int> Alive = FAlive;
        FLoader = TLoadImagesThread::Create(
            TSyncGuard(FAlive),
            [this](const TLoadImagesJob &Job, TsImageSlideItems &Items, bool Fetched) {
                TakePictures(Job, Items, Fetched);
            },
            [this](const TLoadImagesJob &Job) {
                // A job that ends late must not end the loading state of its successor: when job 1
                // finishes while generation 2 is loading, the value 2 stays.
                if (Job.Generation == FLoadingGeneration)
                    FLoadingGeneration = 0;
            },
            [this, Alive](TLoadImagesThread &Ended) {
                // The token is tested first because FLoader belongs to a frame that may be gone.
                // The address test then keeps an older loader's end from clearing the pointer to a
                // newer one.
                if (!Alive.expired() && FLoader == &Ended) {
                    FLoader = nullptr;
                    FLoadingGeneration = 0;
                }
            });
    }
    return *FLoader;
}

void TfFrameProductImage::StartLoader()
{
    // Everything the load needs is copied into the job here, including the slider's sizes, so the
    // loader need not ask the widgets for it.
    TLoadImagesJob Job;
    Job.ProductId = FProductId;
    Job.Generation = FGeneration;
    Job.Number = FNumber;
    Job.PictureList = FPictureList;
    Job.PictureCount = AppConst->PicturesPerProduct();
    // Pictures are fetched from the server only in the mode that downloads them on display;
    // otherwise the job is limited to what is on disk.
    Job.Download = AppConst->PictureDownloadMode() == pdOnShow;
    Job.SliderSize = FSlider->size();
    Job.PreviewWidth = FSlider->PreviewWidth();
    Job.PreviewHeight = FSlider->PreviewHeight();
    // Set before the job is handed over, so its finish callback finds the matching number.
    FLoadingGeneration = FGeneration;
    Loader().Load(std::move(Job));
}

void TfFrameProductImage::TakePictures(const TLoadImagesJob &Job, TsImageSlideItems &Items, bool Fetched)
{
    // Pictures of an earlier ShowProduct never reach the slider, also when the product id is the same (-1 in the
    // detail window).
    if (Job.Generation != FGeneration)
        return;
    // The slider is changed as one update, from the exchange of pictures to the selection.
    FSlider->BeginUpdate();
    if (Fetched) {
        // Fetched pictures take the place of the files they replaced; pictures the server left unchanged stay.
        Retire(FSlider->MergeItems(std::move(Items)));
    } else {
        Retire(FSlider->TakeItems());
        for (auto &Item : Items)
            FSlider->AddItem(QString(), std::move(Item));
    }
    // Items belongs to the caller and its elements have been moved from; clearing leaves it in a
    // defined, empty state.
    Items.clear();
    // An index outside the pictures present is ignored: index 2 needs at least three pictures, and
    // -1 leaves the slider's own selection.
    if (FSelectOnArrival >= 0 && FSelectOnArrival < FSlider->Count())
        FSlider->SetImageIndex(FSelectOnArrival);
    FSlider->EndUpdate();
    // The open detail window shows the product's pictures as they arrived here, with the same one selected.
    if (FProductId != -1 && IsProductDetailVisible())
        ShowProductDetail(this, FProductId, FSlider->ImageIndex(), FPictureList, FNumber);
}

void TfFrameProductImage::FrameClick()
{
    // With product -1, as in the detail window, a click does not open that window again.
    if (FSlider->ImageIndex() < 0 || FProductId == -1)
        return;
    ShowProductDetail(this, FProductId, FSlider->ImageIndex(), FPictureList, FNumber);
}

TfFrameProductImage *CreateFrameProductImage(QWidget *Parent)
{
    auto *Frame = new TfFrameProductImage(Parent);
    Frame->SetShowHeader(false);
    return Frame;
}
