// TfFrameProductImage: the pictures of one product in an image slider, the files on disk first, then those fetched
// from the server when pictures are fetched on demand; a click on the picture opens the product detail window.
#pragma once

#include "app/frames/uFrameBase.h"
#include "app/frames/uProductDetailsView.h"
#include "controls/uLoadImagesThread.h"

#include <QString>
#include <memory>

class QWidget;
class TImageList;
class TsHtmlLabel;
class TsImageSlider;

class TfFrameProductImage : public TfFrameBase, public TProductDetailsView
{
    Q_OBJECT

public:
    explicit TfFrameProductImage(QWidget *Parent = nullptr);
    // The loader is told to stop; its pictures are dropped.
    ~TfFrameProductImage() override;

    // Shows the pictures of a product (ProductId -1: pictures of no listed product, as the detail window shows them).
    // The slider empties at once; a product without a picture list shows no picture. Each call begins a new
    // generation: pictures the loader brings for an earlier one are dropped. The frame's one loader stops loading the
    // earlier product, so only the last product shown is loaded.
    Q_INVOKABLE void ShowProduct(int ProductId, const QString &Number, const QString &PictureList);
    Q_INVOKABLE void ClearPictures();
    // The focused product of the main window's grids: its pictures (ProductId -1 empties the frame).
    void ShowProductDetails(const TFocusedProduct &Product) override;
    // True while a product is shown.
    bool ShowsProductDetails() const override { return FProductId != -1; }
    // The picture to select once the pictures of the current product arrive (-1: the first).
    void SelectPictureOnArrival(int Index) { FSelectOnArrival = Index; }
    // Opens the product detail window for the shown product when a picture is selected.
    void FrameClick();

    TsImageSlider *Slider() const { return FSlider; }
    int ProductId() const { return FProductId; }
    quint64 Generation() const { return FGeneration; }
    // True while the pictures of the shown product are being loaded.
    bool Loading() const { return FLoadingGeneration != 0; }
    // Pictures of the frame header ("idx:" 33).
    void SetImages(TImageList *Toolbar16);

    QWidget *pHeader = nullptr;
    TsHtmlLabel *FrameCaption = nullptr;

protected:
    void TitleChanging(QString &NewTitle) override;
    void ShowHeaderChanged(bool Value) override;

private:
    void StartLoader();
    // The frame's loader, started at first use.
    TLoadImagesThread &Loader();
    void TakePictures(const TLoadImagesJob &Job, TsImageSlideItems &Items, bool Fetched);
    // Pictures the slider no longer shows go to the loader, which frees them on its thread.
    void Retire(TsImageSlideItems Items);

    TsImageSlider *FSlider = nullptr;
    int FProductId = -1;
    QString FNumber;
    QString FPictureList;
    quint64 FGeneration = 0;
    int FSelectOnArrival = -1;
    TLoadImagesThread *FLoader = nullptr; // the loader; cleared when it ends
    quint64 FLoadingGeneration = 0;       // the generation being loaded; 0 when none
    std::shared_ptr<int> FAlive = NewAliveToken();
};

// The picture frame on Parent, its header hidden.
TfFrameProductImage *CreateFrameProductImage(QWidget *Parent);
