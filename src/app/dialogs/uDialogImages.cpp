// The dialogs' toolbar pictures (see uDialogImages.h).
#include "app/dialogs/uDialogImages.h"

#include "controls/uImageList.h"
#include "extensions/udmData.h"
#include "extensions/udmDataPictures.h"

#include <QApplication>
#include <QPointer>

namespace
{

// A list of Size pixels with the built-in pictures of the lists given, each from its first index on.
TImageList *MadeList(int Size, std::initializer_list<std::pair<TBuiltInList, int>> Parts)
{
    auto *List = new TImageList(Size, Size, qApp);
    for (const auto &[Source, From] : Parts)
        for (int i = From; i < BuiltInPictureCount(Source); ++i)
            List->Add(QPixmap::fromImage(BuiltInPicture(Source, i)));
    return List;
}

} // namespace

TImageList *ToolbarImages32()
{
    if (dmData)
        return dmData->Toolbar32;
    static QPointer<TImageList> List;
    if (!List)
        List = MadeList(32, {{TBuiltInList::Toolbar32, 0}});
    return List;
}

TImageList *ToolbarImages16()
{
    if (dmData)
        return dmData->Toolbar16;
    static QPointer<TImageList> List;
    if (!List)
        List = MadeList(16, {{TBuiltInList::Toolbar16, 0}});
    return List;
}

TImageList *ToolbarAndIconImages16()
{
    static QPointer<TImageList> List;
    if (!List)
        List = MadeList(
            16, {{TBuiltInList::Toolbar16, 0}, {TBuiltInList::Icons16, BuiltInPictureCount(TBuiltInList::Toolbar16)}});
    return List;
}
