// The dialogs' toolbar pictures (see uDialogImages.h).
#include "app/dialogs/uDialogImages.h"

#include "controls/uImageList.h"

#include <QApplication>
#include <QPointer>
#include <QStyle>
#include <algorithm>
#include <vector>

namespace
{

// The standard icon shown at each index of the toolbar lists (15 pictures).
const std::pair<int, QStyle::StandardPixmap> Icons[] = {
    {0, QStyle::SP_DialogSaveButton}, // order
    {1, QStyle::SP_TrashIcon},        // clear the cart
    {2, QStyle::SP_BrowserReload},    // update the catalog
    {3, QStyle::SP_FileIcon},
    {4, QStyle::SP_FileDialogContentsView}, // print / web
    {5, QStyle::SP_DirIcon},
    {6, QStyle::SP_FileDialogListView},
    {7, QStyle::SP_FileDialogInfoView},
    {8, QStyle::SP_BrowserReload}, // waiting
    {9, QStyle::SP_MessageBoxInformation},
    {10, QStyle::SP_MessageBoxWarning},
    {11, QStyle::SP_DialogApplyButton},      // success
    {12, QStyle::SP_MessageBoxCritical},     // error
    {13, QStyle::SP_FileDialogDetailedView}, // settings
    {14, QStyle::SP_DriveNetIcon},           // proxy / password
};

} // namespace

TImageList *StandardIconList(int Size, std::span<const std::pair<int, QStyle::StandardPixmap>> Pictures)
{
    int Last = -1;
    for (const auto &Picture : Pictures)
        Last = std::max(Last, Picture.first);
    std::vector<QPixmap> Items(size_t(Last + 1));
    for (const auto &[Index, Standard] : Pictures)
        Items[size_t(Index)] = QApplication::style()->standardIcon(Standard).pixmap(Size, Size);
    auto *List = new TImageList(Size, Size, qApp);
    for (QPixmap &Item : Items) {
        if (Item.isNull()) {
            Item = QPixmap(Size, Size);
            Item.fill(Qt::transparent);
        }
        List->Add(Item);
    }
    return List;
}

TImageList *ToolbarImages32()
{
    static QPointer<TImageList> List;
    if (!List)
        List = StandardIconList(32, Icons);
    return List;
}

TImageList *ToolbarImages16()
{
    static QPointer<TImageList> List;
    if (!List)
        List = StandardIconList(16, Icons);
    return List;
}
