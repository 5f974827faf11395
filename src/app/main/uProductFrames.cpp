// The factories of the product detail, stock and banner frames (see uProductFrames.h).
#include "app/main/uProductFrames.h"

#include "app/dialogs/uDialogImages.h"
#include "app/dialogs/uProductDetail.h"
#include "app/frames/uFrameProductDescr.h"
#include "app/frames/uFrameProductImage.h"
#include "app/frames/uframebanner.h"
#include "app/frames/uframeproductattr.h"
#include "app/frames/uframestockselection.h"
#include "app/main/uCatalogFrames.h"
#include "app/main/uMain.h"
#include "extensions/udmData.h"

namespace
{

// Fills the factory table with functions that each create a frame under the given parent, and for
// most of them hand over picture lists. The functions capture nothing and look up fMain and dmData
// only when they run, so the table can be filled before the main window exists. A frame made while
// one of these is missing gets a null list from it.
TImageList *Toolbar16()
{
    return fMain ? fMain->Toolbar16 : nullptr;
}

// Shared by the catalog page and the product detail window, so that both get attribute frames set
// up alike.
TTfFrameProductAttr *AttributesFrame(QWidget *Parent)
{
    TTfFrameProductAttr *Frame = CreateFrameProductAttr(Parent);
    Frame->SetImages(Toolbar16(), dmData ? dmData->Icons16 : nullptr, fMain ? fMain->LoadingImages : nullptr);
    return Frame;
}

} // namespace

void InstallProductFrames(TCatalogFrameFactories &F)
{
    F.Images = [](QWidget *Parent, int) -> TfFrameBase * {
        TfFrameProductImage *Frame = CreateFrameProductImage(Parent);
        // The header's picture (33) lies past the toolbar pictures, among the icons.
        Frame->SetImages(ToolbarAndIconImages16());
        return Frame;
    };
    F.Description = [](QWidget *Parent, int) -> TfFrameBase * {
        TfFrameProductDescr *Frame = CreateFrameProductDescr(Parent);
        Frame->SetImages(ToolbarAndIconImages16());
        return Frame;
    };
    F.StockSelection = [](QWidget *Parent, int) -> TfFrameBase * {
        TfFrameStockSelection *Frame = CreateFrameStockSelection(Parent);
        Frame->SetImages(Toolbar16());
        // The cart frame is made before the stock frame.
        Frame->SetCartFrame(fMain ? fMain->FrameCart.data() : nullptr);
        return Frame;
    };
    F.Attributes = [](QWidget *Parent, int) -> TfFrameBase * { return AttributesFrame(Parent); };
    // Goes to the product detail window's own setter rather than into F, and its signature has no
    // int, hence a second wrapper.
    SetProductDetailAttributesFactory([](QWidget *Parent) -> TfFrameBase * { return AttributesFrame(Parent); });
    F.Banners = [](QWidget *Parent, int) -> TfFrameBase * { return CreateFrameBanner(Parent); };
}
