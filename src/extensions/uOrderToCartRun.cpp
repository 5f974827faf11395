// Filling a cart from a local order or a spreadsheet (see uOrderToCartRun.h).
#include "extensions/uOrderToCartRun.h"

#include "core/uAppEnv.h"
#include "core/uAttrSetup.h"
#include "core/uCalcPrice.h"
#include "core/uConst.h"
#include "core/uLocalQuery.h"
#include "core/uNativeSQLLite3.h"
#include "core/uOrdersData.h"
#include "core/uProductListSQL.h"
#include "core/uResourceStrings.h"
#include "core/uTextParse.h"
#include "platform/uExceptions.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QHash>

namespace
{

const TResourceString semptyimportfile("uordertocart.semptyimportfile",
                                       "В файле «%1» нет строк с кодом и количеством товара: проверьте, сколько "
                                       "строк пропустить и в каких столбцах код и количество.");
const TResourceString semptysourceorder("uordertocart.semptysourceorder", "В заказе нет товаров.");
const TResourceString sCartNotEmpty("uordertocart.scartnotempty",
                                    "Ваша корзина содержит товары!<br>Очистить содержимое корзины?");
const TResourceString sNotInCatalog("uordertocart.snotincatalog",
                                    "[Ошибка]: Товар № «%1», «%2» не скопирован. Отсутствует в каталоге!");
const TResourceString sBadQty("uordertocart.sbadqty",
                              "[Ошибка]: Товар № «%1» не скопирован. Количество «%2» не является числом!");
const TResourceString
    sAlreadyInCart("uordertocart.salreadyincart",
                   "Товар «%1» уже содержится в корзине в количестве «%2» штук. Добавить еще «%3» штук.");
const TResourceString sAdded("uordertocart.sadded", "В корзину добавлен товар № «%1», «%2» в количестве «%3» штук");

constexpr int AnswerYes = 6;
constexpr int AnswerNo = 7;

QString QtyText(double Value)
{
    return QString::number(Value, 'f', AppConst->CurrencyDecimals());
}

// The cart's lines of products without options, found without a statement per row, and the writes into the cart on
// one connection: a product's line is the first one without options (the line a repeated add updates), and a run
// of new lines reuses one compiled insert.
class TCartLines
{
public:
    explicit TCartLines(int OrderId) : FOrderId(OrderId), FQuery(NewOrdersQuery())
    {
        OpenStatement(*FQuery,
                      "select _id, fproduct_id, fqty from customer_order_product where forder_id=? and "
                      "foptions_id=0 order by _id",
                      {OrderId});
        for (; !FQuery->Eof(); FQuery->Next()) {
            const int Product = FQuery->AsInteger(1);
            if (!FLines.contains(Product))
                FLines.insert(Product, {FQuery->AsInteger(0), FQuery->AsFloat(2)});
        }
        FQuery->Close();
    }

    ~TCartLines()
    {
        if (FInTransaction)
            try {
                Exec(QStringLiteral("ROLLBACK"));
            } catch (...) {
                // The failure that ended the run counts.
            }
    }

    // The quantity the cart holds of the product (its line without options); 0 when none.
    double Qty(int ProductId) const { return FLines.value(ProductId).Qty; }

    void Begin()
    {
        if (FInTransaction)
            return;
        Exec(QStringLiteral("BEGIN IMMEDIATE"));
        FInTransaction = true;
    }

    void Commit()
    {
        if (!FInTransaction)
            return;
        Exec(QStringLiteral("COMMIT"));
        FInTransaction = false;
    }

    // Sets the product's line to Qty, adding the line when the cart has none with a quantity.
    void Put(int ProductId, const QString &Number, const QString &Name, const QString &Images, const QString &AttrList,
             double BasePrice, double Price, double Qty)
    {
        TLine &Line = FLines[ProductId];
        if (Line.Qty != 0) {
            Statement(FUpdate, QStringLiteral("UPDATE customer_order_product SET  fqty=?,fprice=?,famount=?, fstate=? "
                                              " where _id=? and forder_id=?"));
            for (const TSqlValue &Value : {TSqlValue(Qty), TSqlValue(Price), TSqlValue(Qty * Price), TSqlValue(0),
                                           TSqlValue(Line.Id), TSqlValue(FOrderId)})
                Value.Bind(*FQuery, FBindIndex++);
            FQuery->ExecSQL();
            Line.Qty = Qty;
            return;
        }
        Statement(FInsert, QStringLiteral("insert into  customer_order_product (fproduct_id, fcategory_id, fnumber, "
                                          "fmodel, fname, fimages, fpack, fattrlist, foptions_id, foptions, "
                                          "fminorder, fqty,fbaseprice,fprice,famount ,fstate,forder_id)values(?,?,?,"
                                          "?,?,?,?,?,?,?,?,?,?,?,?,?,?) "));
        for (const TSqlValue &Value :
             {TSqlValue(ProductId), TSqlValue(0), TSqlValue(Number), TSqlValue(QString()), TSqlValue(Name),
              TSqlValue(Images), TSqlValue(QString()), TSqlValue(AttrList), TSqlValue(0), TSqlValue(QString()),
              TSqlValue(1.0), TSqlValue(Qty), TSqlValue(BasePrice), TSqlValue(Price), TSqlValue(Qty * Price),
              TSqlValue(0), TSqlValue(FOrderId)})
            Value.Bind(*FQuery, FBindIndex++);
        FQuery->ExecSQL();
        // A new line becomes the product's line unless an earlier empty line stays first.
        if (Line.Id == 0)
            Line.Id = int(FQuery->LastInsertId());
        Line.Qty = Qty;
    }

private:
    struct TLine {
        int Id = 0;
        double Qty = 0;
    };

    enum TStatement { FNone, FInsert, FUpdate, FOther };

    void Exec(const QString &Sql)
    {
        FCurrent = FOther;
        ExecStatement(*FQuery, Sql);
    }

    // Compiles the statement unless it is the current one, and starts binding from the first value.
    void Statement(TStatement Which, const QString &Sql)
    {
        if (FCurrent != Which)
            FQuery->SetSQL(Sql);
        FCurrent = Which;
        FBindIndex = 0;
    }

    int FOrderId;
    std::unique_ptr<TNativeQuerySqlite3> FQuery;
    QHash<int, TLine> FLines;
    TStatement FCurrent = FNone;
    int FBindIndex = 0;
    bool FInTransaction = false;
};

// The catalog look-up of the rows' products, compiled once.
class TProductLookup
{
public:
    explicit TProductLookup(bool ByProductId) : FQuery(NewCatalogQuery())
    {
        auto Calc = std::make_unique<TCalcPrice>();
        FCalc = Calc.get();
        FQuery->SetCalcRow(std::move(Calc));
        // One read transaction for the whole run: the look-ups see one state of the catalog and do not take and
        // release the file's lock each time.
        ExecStatement(*FQuery, QStringLiteral("BEGIN"));
        FQuery->SetSQL(OrderToCartProductSQL(ByProductId));
    }

    // Finds the product; false when the catalog does not have it.
    bool Find(const TOrderToCartRow &Row)
    {
        if (Row.ProductId == -1)
            FQuery->BindString(0, Row.Number);
        else
            FQuery->BindInteger(0, Row.ProductId);
        if (FQuery->Eof())
            return false;
        if (FName < 0) {
            FName = FQuery->FieldIndex(QStringLiteral("FNAME"));
            FId = FQuery->FieldIndex(QStringLiteral("_id"));
            FNumber = FQuery->FieldIndex(QStringLiteral("FNUMBER"));
            FImages = FQuery->FieldIndex(QStringLiteral("FIMAGES"));
            FBasePrice = FQuery->FieldIndex(QStringLiteral("FBASEPRICE"));
            FAttrList = FQuery->FieldIndex(QStringLiteral("fattrlist"));
        }
        return true;
    }

    QString Text(int Index) { return Index < 0 ? QString() : FQuery->AsString(Index); }
    QString Name() { return Text(FName); }
    int Id() { return FQuery->AsInteger(FId); }
    QString Number() { return Text(FNumber); }
    QString Images() { return Text(FImages); }
    double BasePrice() { return FBasePrice < 0 ? 0 : FQuery->AsFloat(FBasePrice); }
    double Price() const { return FCalc->PriceCalc(); }
    QString AttrList() { return BuildAttrListText(Text(FAttrList), FQuery.get()); }

private:
    std::unique_ptr<TNativeQuerySqlite3> FQuery;
    TCalcPrice *FCalc = nullptr;
    int FName = -1, FId = -1, FNumber = -1, FImages = -1, FBasePrice = -1, FAttrList = -1;
};

} // namespace

QString OrderToCartProductSQL(bool ByProductId)
{
    // Column names from the catalog and the customer reach the text only once found among the real columns.
    const QStringList Columns = ProductColumns();
    const QString Stock = CheckedStockColumn(AppConst->StockField(), Columns);
    QString Price = FindProductColumn(AppConst->PriceField(), Columns);
    if (Price.isEmpty())
        Price = FindProductColumn(QStringLiteral("FPRICE"), Columns);
    QString Sql = QStringLiteral("select ");
    if (Stock.isEmpty())
        Sql += QStringLiteral(" 0 as FSTATE, ");
    else if (!AppConst->HideOutOfStock() && SameTextAscii(Stock, QStringLiteral("FSTATE")))
        Sql += QStringLiteral(" p.FSTATE, ");
    else
        Sql += QStringLiteral(" p.") + ProductColumnSQL(Stock) + QStringLiteral(" as FSTATE, ");
    Sql += QStringLiteral("p.*, 1.0 as FPRICECALC, ") +
           (Price.isEmpty() ? QStringLiteral("0.0") : QStringLiteral("p.") + ProductColumnSQL(Price)) +
           QStringLiteral(" as  FBASEPRICE, 0.0 as FQTY, m.fname as fmanufacturer, pd.fattrlist from products p inner "
                          "join products_descr pd on  (pd.product_id=p._id) inner join manufacturer m on  "
                          "(m._id=p.fidmanufacturer)  ");
    Sql += ByProductId ? QStringLiteral(" where p._id = ? limit 1") : QStringLiteral(" where p.fnumber = ? limit 1");
    return Sql;
}

bool RunOrderToCart(const TOrderToCartJob &Job, const TOrderToCartEvents &Events, int *AddedLines)
{
    int Added = 0;
    if (AddedLines)
        *AddedLines = 0;
    const auto Stopped = [&] { return Events.Stopped && Events.Stopped(); };
    // Everything is read first: a file that cannot be read changes nothing.
    // Cells the file shows but does not store (formulas never calculated) are reported with the first lines.
    QStringList Pending;
    const std::vector<TOrderToCartRow> Rows = Job.FromFile() ? ReadCartImportFile(Job.FileName, Job.Columns, &Pending)
                                                             : ReadOrderToCartRows(Job.SourceOrderId);
    if (Stopped())
        return false;
    // Nothing to take: the cart is neither asked about nor touched.
    if (Rows.empty()) {
        if (!Pending.isEmpty() && Events.Report)
            Events.Report(Pending);
        throw Exception(Job.FromFile() ? semptyimportfile.arg(QFileInfo(Job.FileName).fileName())
                                       : semptysourceorder.Text());
    }

    double CartQty = 0, CartAmount = 0;
    GetCartTotals(Job.CartOrderId, CartQty, CartAmount);
    if (CartQty > 0) {
        const int Answer = Events.Ask(sCartNotEmpty.Text());
        if (Answer == AnswerYes)
            ClearOrderProducts(Job.CartOrderId);
        else if (Answer != AnswerNo)
            return false;
    }

    TProductLookup Products(!Job.FromFile());
    TCartLines Cart(Job.CartOrderId);
    QDeadlineTimer SinceCommit(OrderToCartReportMs);
    const auto Commit = [&] {
        Cart.Commit();
        SinceCommit.setRemainingTime(OrderToCartReportMs);
        if (!Pending.isEmpty() && Events.Report)
            Events.Report(Pending);
        Pending.clear();
    };

    bool Completed = true;
    for (const TOrderToCartRow &Row : Rows) {
        if (Stopped()) {
            Completed = false;
            break;
        }
        if (SinceCommit.hasExpired())
            Commit();
        if (!Products.Find(Row)) {
            Pending << sNotInCatalog.Text().arg(Row.Number, Row.Name);
            continue;
        }
        double Qty = 0;
        if (!TryTextToFloat(Row.Qty, NumberSeparatorOf(Row.Qty), Qty)) {
            Pending << sBadQty.Text().arg(Row.Number, Row.Qty);
            continue;
        }
        const QString Name = Products.Name();
        const int ProductId = Products.Id();
        const double InCart = Cart.Qty(ProductId);
        double NewQty = Qty;
        if (InCart > 0) {
            // No write stays open while the user thinks.
            Commit();
            const int Answer =
                Events.Ask(sAlreadyInCart.Text().arg(Name.toHtmlEscaped(), QtyText(InCart), QtyText(Qty)));
            if (Answer == AnswerNo)
                continue;
            if (Answer != AnswerYes) {
                Completed = false;
                break;
            }
            NewQty = InCart + Qty;
        }
        if (NewQty <= 0)
            continue;
        Cart.Begin();
        Cart.Put(ProductId, Products.Number(), Name, Products.Images(), Products.AttrList(), Products.BasePrice(),
                 Products.Price(), NewQty);
        Pending << sAdded.Text().arg(Products.Number(), Name, QtyText(NewQty));
        ++Added;
    }
    Commit();
    if (AddedLines)
        *AddedLines = Added;
    return Completed;
}
