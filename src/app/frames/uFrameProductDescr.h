// TfFrameProductDescr: a product's HTML description from the catalog, shown through the HTML view adapter; links
// open in the desktop's handler only for http, https and mailto addresses.
#pragma once

#include "app/frames/uFrameBase.h"
#include "app/frames/uProductDetailsView.h"

class QWidget;
class THtmlViewAdapter;
class TImageList;
class TsHtmlLabel;

class TfFrameProductDescr : public TfFrameBase, public TProductDetailsView
{
    Q_OBJECT

public:
    explicit TfFrameProductDescr(QWidget *Parent = nullptr);

    // Shows the product's description; a product without one clears the frame.
    Q_INVOKABLE void ShowDescription(int ProductId);
    // An empty page, unless the frame is empty already.
    Q_INVOKABLE void ClearDescription();
    // The focused product of the main window's grids: its description (ProductId -1 clears the frame).
    void ShowProductDetails(const TFocusedProduct &Product) override;
    // True while a description is shown.
    bool ShowsProductDetails() const override { return !FEmpty; }
    // True after creation and after clearing, until a description is shown.
    bool Empty() const { return FEmpty; }
    THtmlViewAdapter *Adapter() const { return FAdapter; }
    // Pictures of the frame header ("idx:" 34).
    void SetImages(TImageList *Toolbar16);

    QWidget *pHeader = nullptr;
    TsHtmlLabel *FrameCaption = nullptr;
    QWidget *PHTMLViewer = nullptr;

protected:
    void TitleChanging(QString &NewTitle) override;
    void ShowHeaderChanged(bool Value) override;

private:
    void LinkClicked(const QUrl &Link);

    THtmlViewAdapter *FAdapter = nullptr;
    bool FEmpty = true;
};

// The description frame on Parent.
TfFrameProductDescr *CreateFrameProductDescr(QWidget *Parent);
