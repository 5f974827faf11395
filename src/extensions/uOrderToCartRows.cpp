// The rows a cart is filled from (see uOrderToCartRows.h).
#include "extensions/uOrderToCartRows.h"

#include "core/uAppEnv.h"
#include "core/uFloatText.h"
#include "core/uLocalQuery.h"
#include "core/uNativeSQLLite3.h"
#include "core/uTextParse.h"
#include "extensions/uSpreadSheetRW.h"

std::vector<TOrderToCartRow> ReadCartImportFile(const QString &FileName, const TCartImportColumns &Columns,
                                                QStringList *Notes)
{
    TSpreadSheetRW Sheet = TSpreadSheetRW::CreateReader();
    Sheet.Open(FileName);
    // Copied before the column check below, so the caller gets the notes even when no rows are
    // returned.
    if (Notes)
        *Notes = Sheet.ReadNotes();
    std::vector<TOrderToCartRow> Rows;
    const int NumberCol = Columns.ColNumber - 1;
    const int QtyCol = Columns.ColQty - 1;
    // Columns count from 1, so a setting of 0 or less gives a negative index and an empty result,
    // which RunOrderToCart reports as an exception.
    if (NumberCol < 0 || QtyCol < 0)
        return Rows;
    int Incomplete = 0;
    // Row indexes start at 0: SkipLine 1 begins with the second row, and a negative SkipLine
    // counts as 0.
    for (int Row = qMax(Columns.SkipLine, 0); Row < Sheet.RowCount(); ++Row) {
        TOrderToCartRow Line;
        Line.Number = TrimControls(Sheet.GetCellText(Row, NumberCol));
        Line.Qty = TrimControls(Sheet.GetCellText(Row, QtyCol));
        if (Line.Number.isEmpty() || Line.Qty.isEmpty()) {
            // Ten incomplete rows in succession are skipped; the eleventh ends the reading, and a
            // complete row in between restarts the count.
            if (++Incomplete >= CartImportIncompleteRun)
                break;
            continue;
        }
        Incomplete = 0;
        Rows.push_back(std::move(Line));
    }
    return Rows;
}

std::vector<TOrderToCartRow> ReadOrderToCartRows(int OrderId)
{
    auto Query = NewOrdersQuery();
    std::vector<TOrderToCartRow> Rows;
    OpenStatement(*Query,
                  "select op.fnumber, op.fname, op.fproduct_id, op.fqty from customer_order_product op where "
                  "op.forder_id=? order by op.fnumber, op._id",
                  {OrderId});
    // The values follow the member order of TOrderToCartRow. The product id makes
    // TProductLookup::Find bind by id, whereas file rows keep -1 and bind by number.
    for (; !Query->Eof(); Query->Next())
        Rows.push_back({Query->AsString(0), Query->AsString(1), Query->AsInteger(2), FloatToStrDot(Query->AsFloat(3))});
    return Rows;
}
