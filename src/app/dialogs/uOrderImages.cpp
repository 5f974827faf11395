// Picture lists of the ordering windows: the program's toolbar lists.
#include "app/dialogs/uOrderImages.h"

#include "app/dialogs/uDialogImages.h"

TImageList *OrderToolbarImages32()
{
    return ToolbarImages32();
}

TImageList *OrderImages16()
{
    return ToolbarAndIconImages16();
}
