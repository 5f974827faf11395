// The plug-ins' catalog queries: the query service of one plug-in and the queries it hands out, each on a catalog
// connection of its own; the ready product query carries the current customer's prices per row.
#pragma once

#include "extensions/PluginObjects.h"
#include "extensions/PluginProvider.h"

#include <memory>

class TNativeQuerySqlite3;

namespace PluginManager
{

class TDBQueryProvider;

// The product select of the product query for the price column, the stock column and whether products out of stock
// are hidden. Both columns reach the text only when they are columns of the catalog's "products" (Columns); an
// unknown price column reads "FPRICE" and an unknown stock column "fstate" (0 when the catalog has neither).
QString PluginProductSQL(const QString &PriceColumn, const QString &StockColumn, bool HideOutOfStock,
                         const QStringList &Columns);

// One query of a plug-in: open mode (rows fetched by Eof and Next) or execute mode (Execute runs the statement).
class TDBQuery final : public TPluginInterfaceObject<PluginAPI::IDBQuery>
{
public:
    enum class TMode { Open, Execute };

    TDBQuery(TDBQueryProvider *Provider, TMode Mode);
    ~TDBQuery() override;

    TDBQueryProvider *Provider() const { return FProvider; }
    TNativeQuerySqlite3 &Query() const { return *FQuery; }

    void GetSQL(PluginAPI::BSTR *Result) override;
    void SetSQL(PluginAPI::BSTR Text) override;
    int32_t Eof() override;
    int32_t Reserved4() override { return 0; }
    void FieldAsString(PluginAPI::BSTR *Result, PluginAPI::BSTR Name) override;
    int32_t FieldAsInteger(PluginAPI::BSTR Name) override;
    double FieldAsFloat(PluginAPI::BSTR Name) override;
    void ParamString(PluginAPI::BSTR Name, PluginAPI::BSTR Value) override;
    void ParamInteger(PluginAPI::BSTR Name, int32_t Value) override;
    void ParamFloat(PluginAPI::BSTR Name, double Value) override;
    void Next() override;
    void Close() override;
    void Execute() override;
    int32_t RecordCount() override;
    int32_t FieldIndex(PluginAPI::BSTR Name) override;
    void FieldAsStringByIndex(PluginAPI::BSTR *Result, int32_t Index) override;
    int32_t FieldAsIntegerByIndex(int32_t Index) override;
    double FieldAsFloatByIndex(int32_t Index) override;
    int32_t Reserved19(int32_t, int32_t) override { return 0; }
    int32_t FieldIsEmpty(PluginAPI::BSTR Name) override;
    int32_t Reserved21(int32_t, PluginAPI::IUnknown *) override { return 0; }

    // The field's text by the type rules: texts as they are, integers in decimal, floating-point values in the
    // general format, dates empty; empty for an index outside the fields.
    QString FieldText(int Index);
    int FieldInteger(int Index);
    double FieldFloat(int Index);

private:
    TDBQueryProvider *FProvider;
    TMode FMode;
    std::unique_ptr<TNativeQuerySqlite3> FQuery;
    QString FSQLText;
};

class TDBQueryProvider final : public TServiceProvider<PluginAPI::IDBQueryProvider>
{
public:
    TDBQueryProvider(TPluginManager *Manager, IPlugin *Plugin);

    void CreateQuery(PluginAPI::IDBQuery **Result) override;
    void CreateExecQuery(PluginAPI::IDBQuery **Result) override;
    void CreateProductQuery(PluginAPI::IDBQuery **Result) override;
    void ReleaseQuery(PluginAPI::IDBQuery **Place) override;

    void ReleaseObjects() override { FQueries.Clear(); }
    // Forgets and frees one of its queries.
    void FreeQuery(TDBQuery *Query) { FQueries.Free(Query); }
    int QueryCount() const { return FQueries.Count(); }

private:
    ~TDBQueryProvider() override = default;
    TDBQuery *NewQuery(TDBQuery::TMode Mode);

    TOwnedObjects<TDBQuery> FQueries;
};

} // namespace PluginManager
