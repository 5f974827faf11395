// Checks and texts of an order made from the cart (see uOrderCreate.h).
#include "core/uOrderCreate.h"

#include "core/uConst.h"
#include "core/uFloatText.h"
#include "core/uResourceStrings.h"

#include <QLocale>
#include <cmath>

namespace
{

const TResourceString sCartPriceChanged(
    "uordercreate.scartpricechanged",
    "Внимание!<br>В связи с изменением цен в каталоге, сумма корзины изменилась c <b>%1</b> на <b>%2</b>.");
const TResourceString
    sMinimumAmount("uordercreate.sminimumamount",
                   "Сумма вашего заказа: <b>%1</b> меньше<br/> минимально допустимой суммы заказа: <b>%2</b>!");
const TResourceString
    sCreateQuestion("uordercreate.screatequestion",
                    "В корзине количество <b>%1 шт.</b> на сумму <b>%2</b>%3<br><br><b>Оформить заказ?</b>");

qint64 FixedPoint(double Value)
{
    return qint64(std::llround(Value * 10000.0));
}

} // namespace

QString CartMoneyText(double Value)
{
    const QString Number = QLocale::c().toString(Value, 'f', std::max(0, AppConst->CurrencyDecimals()));
    // Catalogs keep the symbol with its leading blank (" р."): one blank stands between number and symbol.
    const QString Symbol = AppConst->CurrencySymbol().trimmed();
    return Symbol.isEmpty() ? Number : Number + ' ' + Symbol;
}

bool CartTotalsDiffer(double A, double B)
{
    return FixedPoint(A) != FixedPoint(B);
}

QString CartPriceChangedText(double Old, double New)
{
    return sCartPriceChanged.Text().arg(CartMoneyText(Old), CartMoneyText(New));
}

QString MinimumOrderError(double Total, double Minimum)
{
    if (FixedPoint(Minimum) <= 0 || FixedPoint(Total) >= FixedPoint(Minimum))
        return QString();
    return sMinimumAmount.Text().arg(CartMoneyText(Total), CartMoneyText(Minimum));
}

QString OrderCreateQuestion(double Quantity, double Total)
{
    // A symbol that ends in a dot ("р.") ends the sentence too.
    const QString Sum = CartMoneyText(Total);
    return sCreateQuestion.Text().arg(FloatToStrDot(Quantity), Sum,
                                      Sum.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral("."));
}
