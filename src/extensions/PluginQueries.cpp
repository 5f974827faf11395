// The plug-ins' catalog queries and the ready product query with prices.
#include "extensions/PluginQueries.h"

#include "core/uAppEnv.h"
#include "core/uCalcPrice.h"
#include "core/uConst.h"
#include "core/uFloatText.h"
#include "core/uNativeSQLLite3.h"
#include "core/uProductListSQL.h"
#include "extensions/PluginText.h"

using namespace PluginAPI;

namespace PluginManager
{

// Builds a select over all product columns plus price, stock, manufacturer and description. The
// text ends inside its where clause, so a further condition can be appended with "and".
QString PluginProductSQL(const QString &PriceColumn, const QString &StockColumn, bool HideOutOfStock,
                         const QStringList &Columns)
{
    QString price = FindProductColumn(PriceColumn, Columns);
    // The price falls back to FPRICE and then to the constant 0.0, so FBASEPRICE exists in every
    // result.
    if (price.isEmpty())
        price = FindProductColumn(QStringLiteral("FPRICE"), Columns);
    const QString priceSQL = price.isEmpty() ? QStringLiteral("0.0") : QStringLiteral("p.") + ProductColumnSQL(price);
    const QString stock = CheckedStockColumn(StockColumn, Columns);
    const QString stockSQL = stock.isEmpty() ? QStringLiteral("0") : QStringLiteral("p.") + ProductColumnSQL(stock);
    QString sql = QStringLiteral("select ");
    // When the stock column is FSTATE itself and nothing is hidden, p.* already delivers it and no
    // alias is added. Any other column, or the constant 0 when there is none, is selected under
    // the name FSTATE.
    if (HideOutOfStock || stock.compare(QLatin1String("FSTATE"), Qt::CaseInsensitive) != 0)
        sql += QStringLiteral(" ") + stockSQL + QStringLiteral(" as FSTATE, ");
    // The left join keeps products without a description, while the inner join drops those without
    // a manufacturer. The quantity and amount are fixed zeros that give each row these columns.
    sql += QStringLiteral(" p.*, 1.0 as FPRICECALC, ") + priceSQL +
           QStringLiteral(" as  FBASEPRICE, 0.0 as FQTY, 0.0 as FAMOUNT, m.fname as fmanufacturer, pd.fattrlist, "
                          "pd.fdescr from products p left join products_descr pd on  (pd.product_id=p._id) inner "
                          "join manufacturer m on  (m._id=p.fidmanufacturer) where (p._id<>0) ");
    if (HideOutOfStock)
        sql += QStringLiteral(" and (") + stockSQL + QStringLiteral("<>0) ");
    return sql;
}

// ---------------------------------------------------------------------------------------------------------------

TDBQuery::TDBQuery(TDBQueryProvider *Provider, TMode Mode)
    : TPluginInterfaceObject(IID_IDBQuery), FProvider(Provider), FMode(Mode), FQuery(NewCatalogQuery())
{
}

TDBQuery::~TDBQuery() = default;

void TDBQuery::GetSQL(BSTR *Result)
{
    // Returns the text kept by SetSQL and does not ask the underlying query.
    SetOleResult(Result, FSQLText);
}

void TDBQuery::SetSQL(BSTR Text)
{
    FSQLText = OleToString(Text);
    FQuery->SetSQL(FSQLText);
}

int32_t TDBQuery::Eof()
{
    return FQuery->Eof() ? BoolTrue : BoolFalse;
}

QString TDBQuery::FieldText(int Index)
{
    // An index outside the row gives an empty text and not an error; the numeric readers below
    // answer 0 in the same case. FieldIsEmpty builds on this text, so whatever is empty here
    // counts as empty there.
    if (Index < 0 || Index >= FQuery->FieldCount())
        return QString();
    switch (FQuery->FieldType(Index)) {
    case NativeFieldType::Integer:
        return QString::number(FQuery->AsInteger(Index));
    case NativeFieldType::Float:
        return FloatToStrDot(FQuery->AsFloat(Index));
    case NativeFieldType::DateTime:
        return QString();
    default:
        return FQuery->AsString(Index);
    }
}

int TDBQuery::FieldInteger(int Index)
{
    // Only integer fields are read, without rounding or parsing: a float field holding 2.5 gives
    // 0.
    if (Index < 0 || Index >= FQuery->FieldCount() || FQuery->FieldType(Index) != NativeFieldType::Integer)
        return 0;
    return FQuery->AsInteger(Index);
}

double TDBQuery::FieldFloat(int Index)
{
    if (Index < 0 || Index >= FQuery->FieldCount())
        return 0;
    switch (FQuery->FieldType(Index)) {
    // Integer fields are widened, so 3 reads as 3.0. Text is not parsed and gives 0.
    case NativeFieldType::Integer:
        return FQuery->AsInteger(Index);
    case NativeFieldType::Float:
        return FQuery->AsFloat(Index);
    default:
        return 0;
    }
}

// The readers by name resolve the index and then share the helpers with the readers by index, so
// both follow the same rules for types and ranges.
void TDBQuery::FieldAsString(BSTR *Result, BSTR Name)
{
    SetOleResult(Result, FieldText(FQuery->FieldIndex(OleToString(Name))));
}

int32_t TDBQuery::FieldAsInteger(BSTR Name)
{
    return FieldInteger(FQuery->FieldIndex(OleToString(Name)));
}

double TDBQuery::FieldAsFloat(BSTR Name)
{
    return FieldFloat(FQuery->FieldIndex(OleToString(Name)));
}

void TDBQuery::ParamString(BSTR Name, BSTR Value)
{
    FQuery->SetParamString(OleToString(Name), OleToString(Value));
}

void TDBQuery::ParamInteger(BSTR Name, int32_t Value)
{
    FQuery->SetParamInteger(OleToString(Name), Value);
}

void TDBQuery::ParamFloat(BSTR Name, double Value)
{
    FQuery->SetParamFloat(OleToString(Name), Value);
}

void TDBQuery::Next()
{
    FQuery->Next();
}

void TDBQuery::Close()
{
    FQuery->Close();
}

void TDBQuery::Execute()
{
    // The mode is fixed when the query is created: CreateExecQuery makes queries that run a
    // statement, the other two make queries that open a result set.
    if (FMode == TMode::Execute)
        FQuery->ExecSQL();
    else
        FQuery->Open();
}

int32_t TDBQuery::RecordCount()
{
    return FQuery->RecordCount();
}

int32_t TDBQuery::FieldIndex(BSTR Name)
{
    return FQuery->FieldIndex(OleToString(Name));
}

void TDBQuery::FieldAsStringByIndex(BSTR *Result, int32_t Index)
{
    SetOleResult(Result, FieldText(Index));
}

int32_t TDBQuery::FieldAsIntegerByIndex(int32_t Index)
{
    return FieldInteger(Index);
}

double TDBQuery::FieldAsFloatByIndex(int32_t Index)
{
    return FieldFloat(Index);
}

int32_t TDBQuery::FieldIsEmpty(BSTR Name)
{
    // A numeric zero is not empty, because its text is "0".
    return FieldText(FQuery->FieldIndex(OleToString(Name))).isEmpty() ? BoolTrue : BoolFalse;
}

// ---------------------------------------------------------------------------------------------------------------

TDBQueryProvider::TDBQueryProvider(TPluginManager *Manager, IPlugin *Plugin)
    : TServiceProvider(Manager, Plugin, IID_IDBQueryProvider)
{
}

// The provider's list owns the query and the returned pointer is only borrowed. The plug-in's
// AddRef and Release do not affect its life; it ends with ReleaseQuery or when the provider clears
// its list.
TDBQuery *TDBQueryProvider::NewQuery(TDBQuery::TMode Mode)
{
    return FQueries.Add(std::make_unique<TDBQuery>(this, Mode));
}

void TDBQueryProvider::CreateQuery(IDBQuery **Result)
{
    *Result = NewQuery(TDBQuery::TMode::Open)->Interface();
}

void TDBQueryProvider::CreateExecQuery(IDBQuery **Result)
{
    *Result = NewQuery(TDBQuery::TMode::Execute)->Interface();
}

void TDBQueryProvider::CreateProductQuery(IDBQuery **Result)
{
    TDBQuery *query = NewQuery(TDBQuery::TMode::Open);
    // The price field, stock field and hiding option are read once here, so changing them later
    // does not alter a query already created.
    const QString sql =
        PluginProductSQL(AppConst->PriceField(), AppConst->StockField(), AppConst->HideOutOfStock(), ProductColumns());
    TOleStr text(reinterpret_cast<const char16_t *>(sql.utf16()), uint32_t(sql.size()));
    // Going through SetSQL also stores the text, so GetSQL can hand the product statement to the
    // plug-in. The local string may be freed afterwards, as the query object keeps its own
    // QString.
    query->SetSQL(text);
    query->Query().SetCalcRow(std::make_unique<TCalcPrice>());
    *Result = query->Interface();
}

void TDBQueryProvider::ReleaseQuery(IDBQuery **Place)
{
    // Raises EInvalidCast for anything but a live query; otherwise the plug-in's variable is
    // already null before the object is freed.
    TDBQuery *query = TakeHostObject<TDBQuery>(Place);
    // The query's own provider frees it, because the plug-in may pass a query made by another
    // provider, and only the list that holds it can delete it.
    query->Provider()->FreeQuery(query);
}

} // namespace PluginManager
