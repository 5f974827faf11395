// Image list of pictures of one size.
#include "controls/uImageList.h"

TImageList::TImageList(int Width, int Height, QObject *Parent) : QObject(Parent), FWidth(Width), FHeight(Height) {}

int TImageList::Add(const QPixmap &Pixmap)
{
    // Scaling ignores the proportions so that each entry fills the list's size exactly: in a 16 by
    // 16 list, a 32 by 16 picture is squeezed to half its width.
    if (Pixmap.width() == FWidth && Pixmap.height() == FHeight)
        FItems.append(Pixmap);
    else
        FItems.append(Pixmap.scaled(FWidth, FHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return Count() - 1;
}

QPixmap TImageList::Pixmap(int Index) const
{
    return Index >= 0 && Index < Count() ? FItems.at(Index) : QPixmap();
}
