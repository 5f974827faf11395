// The price calculator of product queries: for every fetched row the customer's price of the product, the amounts of
// an order line, and one text column per attribute of the grid's view filled from the row's attribute list.
#pragma once

#include "core/uNativeSQL.h"

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

class TPriceSnapshot;

class TCalcPrice : public TNativeQueryCalcRow
{
public:
    // Decimals of the computed money values.
    static constexpr int MoneyDecimals = 2;

    TCalcPrice();
    ~TCalcPrice() override;

    // The view the rows are shown in (the grid's current view, taken when its load starts): the view's columns that
    // the query lacks become attribute columns. Without a view no attribute columns are added.
    void SetViewId(int ViewId);

    void CalcRow() override;
    // FPRICECALC, FAMOUNTBASECALC, FAMOUNTDISCCALC, FAMOUNTDISPCALC, and an attribute column's text as a number.
    double GetFloat(int Index) override;
    int GetInteger(int Index) override;
    // An attribute column's text.
    void GetText(int Index, QString &Text) override;
    // True only for FPRICECALC.
    bool IsCalcColumn(int Index) override;

    // What the customer's price of the current row is computed from: the product id text, the price-info text and
    // the value of the customer's price column. False, with no inputs, when the result has no price to compute (it
    // lacks the price column or FPRICECALC); its price is then 0.
    bool RowPriceInputs(QString &ProductId, QString &PriceInfo, double &Price);
    // The customer's price of a product from those inputs, on the money rule with MoneyDecimals, as the rows get it.
    static double CustomerPrice(const TPriceSnapshot &Prices, const QString &ProductId, const QString &PriceInfo,
                                double Price);
    // The customer's prices the current result is computed with (the price column among them).
    const std::shared_ptr<const TPriceSnapshot> &PriceSnapshot() const { return FPrices; }

    // The values of the current row.
    double PriceCalc() const { return FPriceCalc; }
    double AmountBase() const { return FAmountBase; }
    double AmountDisc() const { return FAmountDisc; }
    double DiscPercent() const { return FDiscPercent; }

private:
    // An attribute column added to the query, copied from its view column, with the current row's value.
    struct TCalcAttrColumn {
        int AttrId = 0;
        QString Name;
        QString FieldName;
        int TypeCode = 0;
        int Column = -1;
        QString Text;
    };

    // Looks the columns up by name; once per result.
    void ResolveColumns();
    void AddAttrColumns();
    void FillAttrColumns();
    const TCalcAttrColumn *AttrColumn(int Index) const;

    int FBasePriceColumn = -1;
    int FAmountColumn = -1;
    int FAmountBaseCalcColumn = -1;
    int FAmountDiscCalcColumn = -1;
    int FAmountDispCalcColumn = -1;
    int FQtyColumn = -1;
    int FPricingColumn = -1;
    int FIdColumn = -1;
    int FPriceCalcColumn = -1;
    int FAttrListColumn = -1;
    int FPriceColumn = -1;

    double FPriceCalc = 0;
    double FAmountBase = 0;
    double FAmountDisc = 0;
    double FDiscPercent = 0;

    // Texts of the current row, kept to reuse their memory.
    QString FProductId;
    QString FPriceInfo;
    QString FAttrListText;

    bool FHasView = false;
    int FViewId = 0;
    quint64 FResolvedGeneration = 0; // the generation of the query's field definitions the columns belong to
    std::shared_ptr<const TPriceSnapshot> FPrices;
    std::vector<TCalcAttrColumn> FCalcAttrColumns;
    QHash<int, int> FAttrColumnById;    // attribute id -> entry of FCalcAttrColumns
    QHash<int, int> FAttrColumnByIndex; // query column -> entry of FCalcAttrColumns
};

// The base amount of an order line (base price × quantity, on two decimals), its discount (base amount - amount)
// and the amount's difference from the base amount in percent (0 without a base amount), as its rows are computed.
struct TLineDiscount {
    double AmountBase = 0;
    double AmountDisc = 0;
    double DiscPercent = 0;
};
TLineDiscount LineDiscount(double BasePrice, double Quantity, double Amount);

// Query with a new price calculator for the rows of grid view ViewId attached.
std::unique_ptr<TNativeQuery> WithCalcPrice(std::unique_ptr<TNativeQuery> Query, int ViewId);
