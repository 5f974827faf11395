// Picture lists of the ordering windows, drawn from the style's standard icons.
#include "app/dialogs/uOrderImages.h"

#include "app/dialogs/uDialogImages.h"
#include "controls/uImageList.h"

#include <QPointer>

namespace
{

const std::pair<int, QStyle::StandardPixmap> Pictures[] = {
    {OrderImage::History, QStyle::SP_FileDialogDetailedView},
    {OrderImage::Print, QStyle::SP_DialogSaveButton},
    {OrderImage::Open, QStyle::SP_DirOpenIcon},
    {OrderImage::Delete, QStyle::SP_TrashIcon},
    {OrderImage::Send, QStyle::SP_ArrowForward},
    {OrderImage::Bonuses, QStyle::SP_DialogApplyButton},
    {OrderImage::Copy, QStyle::SP_FileDialogNewFolder},
    {OrderImage::LineDelete, QStyle::SP_DialogDiscardButton},
    {OrderImage::Success, QStyle::SP_DialogApplyButton},
    {OrderImage::Failure, QStyle::SP_MessageBoxCritical},
    {OrderImage::PackError, QStyle::SP_MessageBoxWarning},
    {OrderImage::Cart, QStyle::SP_DriveHDIcon},
    {OrderImage::Export, QStyle::SP_DialogSaveButton},
    {OrderImage::State, QStyle::SP_MessageBoxInformation},
};

} // namespace

TImageList *OrderToolbarImages32()
{
    static QPointer<TImageList> List;
    if (!List)
        List = StandardIconList(32, Pictures);
    return List;
}

TImageList *OrderImages16()
{
    static QPointer<TImageList> List;
    if (!List)
        List = StandardIconList(16, Pictures);
    return List;
}
