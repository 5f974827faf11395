// Product options: reading a product's option types, values and combinations, and finding the combination that the
// chosen values make.
#include "core/uProductOptions.h"

#include "core/uAppEnv.h"
#include "core/uLocalQuery.h"
#include "core/uNativeSQLLite3.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace
{

// Loads a product's options through one query object that is reused for each statement in turn,
// then answers which values fit together from memory alone. LoadProductOptions reads the
// combination rows first when they apply, then the types, then the values of each type.
// Combinations are identified by row positions in Related: ValuesWith and CombinationOf both
// return such positions, so the list must not be sorted or filtered after loading. A statement
// that does not open leaves its part empty.
TOptionsRelatedList LoadRelated(TNativeQuery &Query, int ProductId)
{
    TOptionsRelatedList Related;
    if (!OpenStatement(Query,
                       "SELECT por.option_id, por.options_value_id, pos.name, pos.price, pos.state FROM "
                       "product_options_related por LEFT JOIN product_options pos ON (por.option_id=pos.option_id)   "
                       "WHERE  por.product_id=? order by por.option_id",
                       {ProductId}))
        return Related;
    for (; !Query.Eof(); Query.Next())
        Related.push_back(
            {Query.AsInteger(0), Query.AsInteger(1), Query.AsString(2), Query.AsFloat(3), Query.AsFloat(4)});
    return Related;
}

// Both statements take the product id as their single parameter and return the same columns, so
// one loop reads either. In combination mode the types are found through the values used in the
// combinations, otherwise through the product's own options.
std::vector<TOptionsType> LoadTypes(TNativeQuery &Query, int ProductId, bool CombinationMode)
{
    std::vector<TOptionsType> Types;
    const QString Sql =
        CombinationMode
            ? QStringLiteral("select options_type_id,options_type_name,select_mode , value_type FROM "
                             "product_options_type  where options_type_id in  (SELECT DISTINCT(pov.options_type_id)  "
                             "FROM product_options_related por,product_options_value pov  WHERE por.options_value_id= "
                             "pov.options_value_id  and product_id=?)  order by sort_order")
            : QStringLiteral(
                  "select options_type_id,options_type_name,select_mode , value_type FROM "
                  "product_options_type  where options_type_id in  (SELECT DISTINCT(po.idoptions_type)  FROM "
                  "product_options po  WHERE  po.product_id=?)  order by sort_order");
    if (!OpenStatement(Query, Sql, {ProductId}))
        return Types;
    for (; !Query.Eof(); Query.Next()) {
        // The colour flag comes from value_type, the fourth column, and is set only for the value
        // 1. Values stays empty until LoadValues fills it.
        Types.push_back({Query.AsInteger(0), Query.AsString(1), Query.AsInteger(3) == 1, {}});
        if (!CombinationMode)
            break;
    }
    return Types;
}

// The two statements put id, name, price and state at the same positions (0, 2, 3 and 4), so the
// loop below serves both. In combination mode price and state are constant zeros, because there
// they belong to a whole combination and are held in Related.
void LoadValues(TNativeQuery &Query, int ProductId, bool CombinationMode, TOptionsType &Type)
{
    const QString Sql =
        CombinationMode
            ? QStringLiteral("select options_value_id, options_type_id, options_value_name, 0.0 as price, 0.0 as "
                             "state, color_value,image_filename  from product_options_value pov  where  "
                             "options_value_id in  (SELECT por.options_value_id  FROM product_options_related por  "
                             "WHERE por.product_id=? and pov.options_type_id=?)  order by options_value_name")
            : QStringLiteral("SELECT po.option_id, po.idoptions_type, po.name,  po.price, po.state "
                             ",po.idoptions_type, pot.options_type_name FROM product_options po LEFT JOIN "
                             "product_options_type pot ON (po.idoptions_type=pot.options_type_id) WHERE  "
                             "po.product_id=? and po.idoptions_type=?order by pot.sort_order, po.sort_order");
    if (!OpenStatement(Query, Sql, {ProductId, Type.TypeId}))
        return;
    // Column 5 holds a colour only in combination mode; in the other statement it is the type id,
    // hence the test. Combination starts at -1 and is set later by ValuesWith.
    for (; !Query.Eof(); Query.Next())
        Type.Values.push_back({Query.AsInteger(0), Query.AsString(2), Query.AsFloat(3), Query.AsFloat(4),
                               CombinationMode ? Query.AsString(5) : QString(), -1});
}

} // namespace

TProductOptions LoadProductOptions(int ProductId, bool CombinationMode)
{
    TProductOptions Options;
    Options.CombinationMode = CombinationMode;
    auto Query = NewCatalogQuery();
    if (CombinationMode)
        Options.Related = LoadRelated(*Query, ProductId);
    Options.Types = LoadTypes(*Query, ProductId, CombinationMode);
    // The loop variable has to be a reference, as LoadValues appends to the type stored in
    // Options.
    for (TOptionsType &Type : Options.Types)
        LoadValues(*Query, ProductId, CombinationMode, Type);
    return Options;
}

std::vector<TOptionsEditValue> ValuesWith(const TOptionsRelatedList &Related,
                                          const std::vector<TOptionsEditValue> &Values, int ValueId)
{
    // Take rows 0 to 5 as (combination, value) pairs (10,1), (10,5), (11,1), (11,6), (12,2),
    // (12,5). For ValueId 1 this set becomes {10, 11}.
    QSet<int> WithValue;
    for (const TOptionsRelated &Row : Related)
        if (Row.ValueId == ValueId)
            WithValue.insert(Row.OptionId);
    QHash<int, int> LastRow; // value id -> its last row in a combination that also holds ValueId
    // Inserting an existing key replaces its row, so the last one stays. In the example value 1
    // gets row 2, value 5 row 1 and value 6 row 3; row 5 is ignored because combination 12 lacks
    // value 1.
    for (int I = 0; I < int(Related.size()); ++I)
        if (WithValue.contains(Related[I].OptionId))
            LastRow.insert(Related[I].ValueId, I);
    std::vector<TOptionsEditValue> Result;
    for (const TOptionsEditValue &Value : Values) {
        const auto Found = LastRow.constFind(Value.Id);
        if (Found == LastRow.constEnd())
            continue;
        // The copy keeps the caller's list unchanged. ValueId itself is also returned when Values
        // contains it.
        TOptionsEditValue Offered = Value;
        Offered.Combination = *Found;
        Result.push_back(Offered);
    }
    return Result;
}

int CombinationOf(const TOptionsRelatedList &Related, const std::vector<int> &Chosen)
{
    // Needed because the all_of test below is true for an empty choice and would accept every
    // combination.
    if (Chosen.empty())
        return -1;
    QHash<int, QSet<int>> Members; // combination id -> its values
    QHash<int, int> LastRow;       // combination id -> its last row
    for (int I = 0; I < int(Related.size()); ++I) {
        Members[Related[I].OptionId].insert(Related[I].ValueId);
        // Later rows overwrite earlier ones, so this ends as the combination's last row, whichever
        // value that row holds.
        LastRow[Related[I].OptionId] = I;
    }
    int Best = -1;
    for (auto It = Members.constBegin(); It != Members.constEnd(); ++It) {
        // A combination may hold more values than were chosen. With the rows from ValuesWith,
        // choosing {1, 5} fits only combination 10 and gives row 1, while {1} fits 10 and 11 and
        // gives row 3.
        const bool HoldsAll = std::all_of(Chosen.begin(), Chosen.end(), [&](int Id) { return It->contains(Id); });
        if (HoldsAll)
            Best = std::max(Best, LastRow.value(It.key()));
    }
    return Best;
}
