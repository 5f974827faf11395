// The dialogs' toolbar pictures (see uDialogImages.h).
#include "app/dialogs/uDialogImages.h"

#include "controls/uImageList.h"

#include <QApplication>
#include <QPointer>
#include <QStyle>

namespace
{

// The standard icon shown at each index of the toolbar lists (15 pictures).
const QStyle::StandardPixmap Icons[] = {
    QStyle::SP_DialogSaveButton,       // 0 order
    QStyle::SP_TrashIcon,              // 1 clear the cart
    QStyle::SP_BrowserReload,          // 2 update the catalog
    QStyle::SP_FileIcon,               // 3
    QStyle::SP_FileDialogContentsView, // 4 print / web
    QStyle::SP_DirIcon,                // 5
    QStyle::SP_FileDialogListView,     // 6
    QStyle::SP_FileDialogInfoView,     // 7
    QStyle::SP_BrowserReload,          // 8 waiting
    QStyle::SP_MessageBoxInformation,  // 9
    QStyle::SP_MessageBoxWarning,      // 10
    QStyle::SP_DialogApplyButton,      // 11 success
    QStyle::SP_MessageBoxCritical,     // 12 error
    QStyle::SP_FileDialogDetailedView, // 13 settings
    QStyle::SP_DriveNetIcon,           // 14 proxy / password
};

TImageList *MakeList(int Size)
{
    auto *List = new TImageList(Size, Size, qApp);
    for (const QStyle::StandardPixmap Icon : Icons)
        List->Add(QApplication::style()->standardIcon(Icon).pixmap(Size, Size));
    return List;
}

} // namespace

TImageList *ToolbarImages32()
{
    static QPointer<TImageList> List;
    if (!List)
        List = MakeList(32);
    return List;
}

TImageList *ToolbarImages16()
{
    static QPointer<TImageList> List;
    if (!List)
        List = MakeList(16);
    return List;
}
