// The grid's drawing set-up and what it offers around drawn cells: pictures, measuring mini-HTML cells and copying
// the focused cell.
#include "controls/htmldrawing.h"
#include "controls/htmlqtcanvas.h"
#include "controls/uVTGrid.h"
#include "controls/uVTGridDelegate.h"

#include <QClipboard>
#include <QGuiApplication>

void TVTGrid::InitDrawing()
{
    FPictureCache = std::make_unique<THTMLPictureCache>();
    // A screen of template cells may show a picture in each of them.
    FPictureCache->SetMaxCount(400);
    FPictureContainer = new TPictureContainer(this);
    setItemDelegate(new TVTGridDelegate(*this));
    setMouseTracking(true);
}

void TVTGrid::SetImages(TImageList *Value)
{
    FImages = Value;
    viewport()->update();
}

int TVTGrid::MeasureHTMLCell(int NodeIndex, int Column, int Width)
{
    bool isHTML = false;
    const QString text = static_cast<TVTGridDelegate *>(itemDelegate())->CellText(NodeIndex, Column, isHTML);
    THTMLQtCanvas canvas(font(), viewport());
    THTMLDrawParams params;
    params.MeasureOnly = true;
    params.ImageList = FImages;
    params.PictureCache = FPictureCache.get();
    params.PictureContainer = FPictureContainer;
    THTMLDrawResult result;
    DrawHTMLText(canvas, text, QRect(0, 0, qMax(1, Width), 1 << 20), params, result);
    return result.Height;
}

QString TVTGrid::GetFocusedCellText(int Column)
{
    if (!FDataLoaded || !FFocusedData || Column < 0)
        return QString();
    const int node = FocusedNode();
    return node >= 0 ? GetCellText(node, Column) : QString();
}

void TVTGrid::CopyCellToClipboard()
{
    QGuiApplication::clipboard()->setText(GetFocusedCellText(FocusedColumn()));
}
