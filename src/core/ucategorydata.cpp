// The category row object.
#include "core/ucategorydata.h"

void TCategoryDataClass::ClearKeptRows()
{
    FKeptRows.Clear();
    FKeptRowsKey.clear();
}
