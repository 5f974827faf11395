// Picture lists of the ordering windows, drawn from the style's standard icons.
#include "app/dialogs/uOrderImages.h"

#include "controls/uImageList.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>

namespace
{

TImageList *MakeList(int Size)
{
    auto *List = new TImageList(Size, Size, qApp);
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
    int Last = 0;
    for (const auto &Picture : Pictures)
        Last = std::max(Last, Picture.first);
    std::vector<QPixmap> Items(size_t(Last + 1));
    for (const auto &[Index, Standard] : Pictures)
        Items[size_t(Index)] = qApp->style()->standardIcon(Standard).pixmap(Size, Size);
    for (QPixmap &Item : Items) {
        if (Item.isNull()) {
            Item = QPixmap(Size, Size);
            Item.fill(Qt::transparent);
        }
        List->Add(Item);
    }
    return List;
}

} // namespace

TImageList *OrderToolbarImages32()
{
    static TImageList *List = MakeList(32);
    return List;
}

TImageList *OrderImages16()
{
    static TImageList *List = MakeList(16);
    return List;
}
