// The product description frame (see uFrameProductDescr.h).
#include "app/frames/uFrameProductDescr.h"

#include "app/frames/uFrameHeader.h"
#include "controls/uhtmlviewadapter.h"
#include "controls/usHtmlLabel.h"
#include "core/uProductDescr.h"
#include "core/uResourceStrings.h"
#include "platform/uPlatform.h"

#include <QVBoxLayout>

namespace
{

// Shows a product's HTML description and passes clicked links to the desktop. A focused product
// arrives through ShowProductDetails(), which either loads its text into the adapter or clears the
// page. FEmpty records which of the two is on screen: it answers ShowsProductDetails() and spares
// repeated clearing.
const TResourceString sTitleDescr("uframeproductdescr.stitle", "Описание");

} // namespace

TfFrameProductDescr::TfFrameProductDescr(QWidget *Parent) : TfFrameBase(Parent)
{
    setObjectName(QStringLiteral("fFrameProductDescr"));
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    const TFrameHeader Header = CreateFrameHeader(this, Layout);
    pHeader = Header.pHeader;
    FrameCaption = Header.FrameCaption;
    PHTMLViewer = new QWidget(this);
    PHTMLViewer->setObjectName(QStringLiteral("PHTMLViewer"));
    PHTMLViewer->setBackgroundRole(QPalette::Base);
    PHTMLViewer->setAutoFillBackground(true);
    Layout->addWidget(PHTMLViewer, 1);
    FAdapter = new THtmlViewAdapter(this, PHTMLViewer);
    connect(FAdapter->Viewer(), &QTextBrowser::anchorClicked, this, &TfFrameProductDescr::LinkClicked);
    // The title is set after the header has been created, because TitleChanging() writes into
    // FrameCaption.
    SetTitle(sTitleDescr.Text());
}

void TfFrameProductDescr::SetImages(TImageList *Toolbar16)
{
    FrameCaption->SetImages(Toolbar16);
}

void TfFrameProductDescr::TitleChanging(QString &NewTitle)
{
    FrameCaption->SetCaption(FrameHeaderCaption(34, NewTitle));
}

void TfFrameProductDescr::ShowHeaderChanged(bool Value)
{
    pHeader->setVisible(Value);
}

void TfFrameProductDescr::ShowDescription(int ProductId)
{
    const QString Text = ReadProductDescription(ProductId);
    // No text leads to the cleared state, so the previous product's description does not stay
    // under the new one.
    if (Text.isEmpty()) {
        ClearDescription();
        return;
    }
    FAdapter->LoadHTML(Text);
    FEmpty = false;
}

void TfFrameProductDescr::ShowProductDetails(const TFocusedProduct &Product)
{
    if (Product.ProductId == -1)
        ClearDescription();
    else
        ShowDescription(Product.ProductId);
}

void TfFrameProductDescr::ClearDescription()
{
    // FEmpty starts as true, so clearing a new frame does nothing, and moving through several
    // products without a description clears the page once.
    if (FEmpty)
        return;
    FAdapter->Clear();
    FEmpty = true;
}

void TfFrameProductDescr::LinkClicked(const QUrl &Link)
{
    // A catalog's description may link anywhere; only web and mail addresses leave the program.
    OpenUrl(Link.toString());
}

TfFrameProductDescr *CreateFrameProductDescr(QWidget *Parent)
{
    return new TfFrameProductDescr(Parent);
}
