// The report module's data: variables, the order form's and the catalog reports' data sets, and their SQL.
#include "extensions/ureport.h"

#include "core/uAppEnv.h"
#include "core/uCalcPrice.h"
#include "core/uConst.h"
#include "core/uNativeSQLLite3.h"
#include "core/uProductListSQL.h"
#include "core/uSettingsKeys.h"
#include "core/ucategorysql.h"
#include "extensions/uProfileXML.h"
#include "platform/uExceptions.h"

namespace
{

// Gives the report's field kind for a column type of the query. It must stay in step with the
// switch in ReadRows, which picks the value's type by the same cases: whatever is neither integer
// nor float counts as text in both.
TTemplateFieldKind FieldKind(int FieldType)
{
    switch (FieldType) {
    case NativeFieldType::Integer:
        return TTemplateFieldKind::Integer;
    case NativeFieldType::Float:
        return TTemplateFieldKind::Float;
    default:
        return TTemplateFieldKind::Text;
    }
}

// PrepareOrder appends the order id as a number, so the text has to end at the equals sign.
// FAMOUNTBASECALC is selected as a constant 0.0.
const QString OrderProductsSQL =
    QStringLiteral("select op.*, 0.0 as FAMOUNTBASECALC from customer_order_product op where op.forder_id=");

// Ends where the order id is appended. The joins are left joins, so an order without a matching
// customer, state or dealer still gives a row, with nulls in those columns; ifnull makes a null
// annotation or dealer number an empty text.
const QString OrderSQL = QStringLiteral(
    "select o.fnumber as order_number, o.fdate as order_date ,     o.fstate_id   ,     o.fcustomer_addr as "
    "customer_addr ,o.fpayment_id as payment_id  ,o.fshipping_id as shipping_id ,     o.fpayment_name as "
    "payment_name  ,o.fshipping_name as shipping_name ,o.famount as amount,     o.fqty as "
    "qty,ifnull(o.fannotation,'') as annotation,     c.fsync_id as customer_id, c.fname as customer_name, c.femail "
    "as customer_email, c.fphone as customer_phone,     c.fnumber as customer_number, c.fcity as customer_city,  "
    "c.fcompany as customer_company,  c.finn as customer_inn, ifnull(d.fnumber,'')  as customer_dealer_number,      "
    "c.fprice_type as  customer_price_type,  c.fstate_type as   customer_state_type, c.fdiscount_value as  "
    "customer_discount_value,      s.fname as state_name from  customer_order  o left join  customer c on "
    "c._id=o.fcustomer_id  left join  customer_order_state  s on s._id=o.fstate_id  left outer join  dealer d on "
    "d._id=c.fdealer_id  where o._id=");

} // namespace

// --- TNativeDataSet ---

TNativeDataSet::TNativeDataSet(const QString &UserName, std::unique_ptr<TNativeQuery> Query)
    : TReportMemoryDataSet(UserName), FQuery(Query ? std::move(Query) : NewCatalogQuery())
{
}

// Defined here because the header only forward-declares TNativeQuery, and unique_ptr needs the
// complete type to delete it.
TNativeDataSet::~TNativeDataSet() = default;

void TNativeDataSet::ReadRows()
{
    // The fields are dropped before the SQL is tested, so a set with an empty statement does not
    // keep the columns of an earlier one.
    SetFields({});
    if (SQL.isEmpty())
        return;
    TNativeQuery &query = *FQuery;
    query.Close();
    query.SetSQL(SQL);
    query.Open();
    std::vector<int> types;
    // Fills types and the set's fields in one pass, so an index means the same column in both. It
    // appends to types and must therefore run only once per call, which the flag first ensures.
    const auto readFields = [&] {
        std::vector<TField> fields;
        for (int i = 0; i < query.FieldCount(); ++i) {
            types.push_back(query.FieldType(i));
            fields.push_back({query.FieldName(i), FieldKind(types.back())});
        }
        SetFields(fields);
    };
    bool first = true;
    while (!query.Eof()) {
        // The columns are read while the query stands on its first row, because an SQLite
        // expression has no declared type and only a value can show one. Later rows are read by
        // the types found here.
        if (first) {
            readFields();
            first = false;
        }
        TRow row;
        row.reserve(types.size());
        for (int i = 0; i < int(types.size()); ++i)
            switch (types[std::size_t(i)]) {
            case NativeFieldType::Integer:
                row.emplace_back(qint64(query.AsInteger(i)));
                break;
            case NativeFieldType::Float:
                row.emplace_back(query.AsFloat(i));
                break;
            default:
                row.emplace_back(query.AsString(i));
            }
        AppendRow(std::move(row));
        query.Next();
    }
    // Without any row the fields are still set, so a template can name the columns of an empty
    // result.
    if (first)
        readFields();
    query.Close();
}

// --- the base products select ---

QString ReportProductsSQL(const QStringList &Columns, const QString &StockColumn, const QString &PriceColumn,
                          bool HideOutOfStock)
{
    const QString stock = CheckedStockColumn(StockColumn, Columns);
    // The stock value is read as fstate whatever its column is called: a column fqty is selected
    // under the alias fstate, fstate itself needs no alias, and without a stock column the
    // constant 0 stands in.
    QString stockPart;
    if (stock.isEmpty())
        stockPart = QStringLiteral("0 as fstate,");
    else if (HideOutOfStock || stock.compare(QStringLiteral("fstate"), Qt::CaseInsensitive) != 0)
        stockPart = QStringLiteral("p.") + ProductColumnSQL(stock) + QStringLiteral(" as fstate,");
    else
        stockPart = QStringLiteral("p.fstate,");

    QString columns;
    for (const QString &column : Columns) {
        const QString lower = column.toLower();
        // The stock part already supplies fstate; selecting it again would give two columns of
        // that name.
        if (lower == u"fstate")
            continue;
        if (lower == u"_id")
            columns += QStringLiteral("p._id as fid,");
        else if (lower == u"fimages")
            columns += QStringLiteral("p.fimages as fpicture,");
        else
            columns += QStringLiteral("p.") + ProductColumnSQL(column) + QLatin1Char(',');
    }

    // The requested price column is used if the catalog has it, then FPRICE, and with neither the
    // base price is 0.0, so FBASEPRICE exists in any case.
    QString price = FindProductColumn(PriceColumn, Columns);
    if (price.isEmpty())
        price = FindProductColumn(QStringLiteral("FPRICE"), Columns);
    const QString priceSQL = price.isEmpty() ? QStringLiteral("0.0") : QStringLiteral("p.") + ProductColumnSQL(price);

    // The text ends without a where clause, so that callers can append their own condition and
    // order. The inner joins leave out products without a description or manufacturer row. The
    // left join keeps products without a category and repeats a product for each category it
    // belongs to, which is why PrepareCatalog filters on p2c.category_id.
    return QStringLiteral("select ") + stockPart + columns + QStringLiteral("  1.0 as FPRICECALC, ") + priceSQL +
           QStringLiteral(" as  FBASEPRICE,  m.fname as fmanufacturer, pd.fattrlist, p2c.category_id as "
                          "fiddirectories  ") +
           QStringLiteral(" from products p inner join products_descr pd on  (pd.product_id=p._id) inner join "
                          "manufacturer m on  (m._id=p.fidmanufacturer) LEFT JOIN product_to_category p2c ON (p._id "
                          "= p2c.product_id) ");
}

// --- TdmReport ---

TdmReport::TdmReport() = default;

TdmReport::~TdmReport()
{
    FreeDataSets();
}

QString TdmReport::SettingsFile()
{
    return DataDir + QLatin1String(Settings::ReportsIni);
}

void TdmReport::SetMode(int Value)
{
    // A change of mode clears ShowNow, so a caller that wants the report shown must set ShowNow
    // after the mode, as ShowReport does.
    if (Value != FMode)
        ShowNow = false;
    FMode = Value;
}

TNativeDataSet *TdmReport::DataSet(const QString &Name) const
{
    for (const auto &dataSet : FDataSets)
        if (dataSet->UserName().compare(Name, Qt::CaseInsensitive) == 0)
            return dataSet.get();
    return nullptr;
}

void TdmReport::qDataGetValue(const QString &VarName, QVariant &Value) const
{
    for (const TVariable &variable : FReport.Variables())
        if (variable.Name.compare(VarName, Qt::CaseInsensitive) == 0) {
            Value = variable.Value;
            return;
        }
}

// Empties the report's list before the sets are destroyed, since the report was given plain
// pointers to them.
void TdmReport::FreeDataSets()
{
    FReport.ClearDataSets();
    while (!FDataSets.empty()) {
        // The hook goes before Close, so that closing a master set cannot reopen its detail set.
        // Working from the back also removes the master, which is added last, before the detail
        // set its hook refers to.
        FDataSets.back()->MoveHook = nullptr;
        FDataSets.back()->Close();
        FDataSets.pop_back();
    }
}

// Creates the set with the query its name calls for and registers it with the report; names are
// compared with exact letter case here. The returned reference stays valid when further sets are
// added, because the vector holds pointers, and the move hooks rely on that.
TNativeDataSet &TdmReport::AddDataSet(const QString &Name)
{
    std::unique_ptr<TNativeQuery> query;
    if (Name == u"qCategoryTree") {
        auto tree = std::make_unique<TNativeQueryCategoryTree>();
        tree->PathNames = true;
        tree->SetPathSeparator(QStringLiteral(" / "));
        // The filter is assigned at creation, so ReadParameters has to run before this set is
        // added.
        tree->CategoryFilter = CategoryList;
        query = std::move(tree);
    } else if (Name == u"qOrder" || Name == u"qProduct")
        query = NewOrdersQuery();
    else {
        query = NewCatalogQuery();
        if (Name == u"qProducts")
            query->SetCalcRow(std::make_unique<TCalcPrice>());
    }
    FDataSets.push_back(std::make_unique<TNativeDataSet>(Name, std::move(query)));
    FReport.AddDataSet(FDataSets.back().get());
    return *FDataSets.back();
}

void TdmReport::Prepare()
{
    // Read first because PrepareCatalog decides by Designer whether to open the products at once.
    Designer = ReadSetting(Settings::ReportDesigner) == 1;
    FreeDataSets();
    FReport.ClearVariables();
    SetVariables();
    FReport.PictureFolders = {ProductImagesDir};
    FReport.Functions.PictureFolder = ProductImagesDir;
    if (Kind == ReportKindOrder)
        PrepareOrder();
    else
        PrepareCatalog();
}

void TdmReport::SetVariables()
{
    FReport.SetVariable(QStringLiteral("catalog_title"), AppConst->CatalogTitle());
    for (int i = 0; i < TAppConst::CompanyDetailCount; ++i)
        FReport.SetVariable(QString::fromLatin1(TAppConst::CompanyDetailNames[std::size_t(i)]),
                            AppConst->CompanyDetail(i));
    FReport.SetVariable(QStringLiteral("currency_id"), qint64(AppConst->CurrencyId()));
    FReport.SetVariable(QStringLiteral("currency_suffix"), AppConst->CurrencySymbol());
    FReport.SetVariable(QStringLiteral("currency_decimal"), qint64(AppConst->CurrencyDecimals()));
    FReport.SetVariable(QStringLiteral("main_currency"), AppConst->CurrencySymbol());
    FReport.SetVariable(QStringLiteral("ProdImgDir"), ProductImagesDir);
    FReport.SetVariable(QStringLiteral("ProdImgExt"), QStringLiteral(".jpg"));
    FReport.SetVariable(QStringLiteral("ProdInfDir"), QString());
    FReport.SetVariable(QStringLiteral("ProdInfExt"), QString());
    FReport.SetVariable(QStringLiteral("idmember"), qint64(0));
}

void TdmReport::PrepareOrder()
{
    TNativeDataSet &products = AddDataSet(QStringLiteral("qProduct"));
    products.SQL = OrderProductsSQL + QString::number(OrderId);
    TNativeDataSet &order = AddDataSet(QStringLiteral("qOrder"));
    order.SQL = OrderSQL + QString::number(OrderId);
    // Each move in the order set reopens its product lines. The hook is in place before the order
    // is opened, so a move made while opening already reaches it.
    order.MoveHook = [&products] {
        products.Close();
        products.Open();
    };
    order.Open();
}

void TdmReport::ReadParameters()
{
    TProfileXML profile;
    try {
        profile.LoadFromFile(ReportParamsFileName(ReportFile));
    } catch (const Exception &) {
        // A damaged parameter file counts as none: every section, sorted by product number.
    }
    // An empty profile is added when the file gave none, so that profile 0 exists and the reads
    // below return their defaults.
    if (profile.Count() == 0)
        profile.AddProfile(QString(), QString());
    profile.SetCurrent(0);
    SortField = profile.ReadValue(QStringLiteral("sort-field"), QStringLiteral("FNUMBER"));
    CategoryList.clear();
    const QString list = profile.ReadValue(QStringLiteral("category-list"), QString());
    // One category per line. A line that is not a whole number loses its first character: "x15"
    // becomes "15", while "15" is kept. Lines left empty are skipped.
    for (QString line : list.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        line = line.trimmed();
        bool number = false;
        line.toLongLong(&number);
        if (!number)
            line = line.mid(1).trimmed();
        if (!line.isEmpty())
            CategoryList << line;
    }
}

void TdmReport::PrepareCatalog()
{
    FReport.SetVariable(QStringLiteral("PRODUCT_FIELD_PRICE"), QStringLiteral("FPRICECALC"));
    FReport.SetVariable(QStringLiteral("PRODUCT_FIELD_SPECPRICE"), QString());

    TNativeDataSet &products = AddDataSet(QStringLiteral("qProducts"));
    const QStringList columns = ProductColumns();
    ProductsSql =
        ReportProductsSQL(columns, AppConst->StockField(), AppConst->PriceField(), AppConst->HideOutOfStock());
    if (Designer) {
        // Gives the template editor the column list while loading at most one row, since ReadRows
        // sets the fields even for an empty result.
        products.SQL = ProductsSql + QStringLiteral(" where p._id=0 limit 1");
        products.Open();
    }

    ReadParameters();
    // The sort field comes from a file the user can edit: only a column of the products reaches the statement.
    QString sortColumn = FindProductColumn(SortField, columns);
    if (sortColumn.isEmpty())
        sortColumn = FindProductColumn(QStringLiteral("FNUMBER"), columns);
    const QString order = sortColumn.isEmpty() ? QStringLiteral("_id") : ProductColumnSQL(sortColumn);

    TNativeDataSet &tree = AddDataSet(QStringLiteral("qCategoryTree"));
    // The text only has to be non-empty: ReadRows returns early on an empty SQL and would never
    // open the tree's query.
    tree.SQL = QStringLiteral("select");
    // Loads the products of the category the tree stands on. The sort column is captured by value
    // because the hook outlives this method, while the two sets are owned by the module and can be
    // captured by reference.
    tree.MoveHook = [this, &tree, &products, order] {
        const QString id = tree.GetValue(QStringLiteral("FID")).toString();
        products.Close();
        // A tree row without an id leaves the products closed, so the previous category's products
        // do not appear under it.
        if (id.isEmpty())
            return;
        // Passing the id through a number keeps any other text out of the statement.
        products.SQL = ProductsSql + QStringLiteral(" where p2c.category_id=") + QString::number(id.toLongLong()) +
                       QStringLiteral(" order by p.") + order;
        products.Open();
    };
    tree.Open();
}
