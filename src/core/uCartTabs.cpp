// The carts of the cart frame and the texts it shows (see uCartTabs.h).
#include "core/uCartTabs.h"

#include "core/uAppEnv.h"
#include "core/uAttrSetup.h"
#include "core/uCartPack.h"
#include "core/uCustomer.h"
#include "core/uLocalQuery.h"
#include "core/uNativeSQLLite3.h"
#include "core/uOrdersData.h"
#include "core/uResourceStrings.h"
#include "core/uresourcestring.h"

#include <cmath>

namespace
{

// Carts are read from "customer_cart" into TCartObject instances, and later changes to a title or
// stock column go to the row first and to the object after it. The tab order exists only as the
// forder column, which StoreCartOrder writes and LoadCartObjects sorts by. The remaining functions
// build markup and the dealer's picker request; text from users or the database is HTML-escaped
// before it enters markup.
const TResourceString scartname("uframecart.scartname", "Корзина ");
const TResourceString
    scustomerdiscount("uframecart.scustomerdiscount",
                      "Номер клиента: <b>%1</b><br>Скидка: <b>%2%</b><br>Тип цены: <b>%3</b><br>Email: <b>%4</b>");
const TResourceString scolumnnumbercaption("uframecart.scolumnnumbercaption", "Номер");
const TResourceString snewclientinsert("uframecart.snewclientinsert", "Новый клиент");
const TResourceString scolumnemailcaption("uframecart.scolumnemailcaption", "Email");
const TResourceString scolumncitycaption("uframecart.scolumncitycaption", "Город");
const TResourceString scolumnphonecaption("uframecart.scolumnphonecaption", "Телефон");
const TResourceString scolumncompanycaption("uframecart.scolumncompanycaption", "Организация");
const TResourceString scolumninncaption("uframecart.scolumninncaption", "Инн");

QString FormatNumber(double Value)
{
    // Up to 15 significant digits without trailing zeros: 12.5 gives "12.5" and 10 gives "10".
    return QString::number(Value, 'g', 15);
}

} // namespace

std::vector<std::unique_ptr<TCartObject>> LoadCartObjects()
{
    std::vector<std::unique_ptr<TCartObject>> carts;
    auto query = NewOrdersQuery();
    if (!OpenStatement(*query, "select _id, forder_id, fcustomer_id, ftitle, fstate_type, famount, fqty   from "
                               "customer_cart order by forder"))
        return carts;
    // OpenStatement has already opened the query, so the loop starts on the first row. The column
    // indexes below follow the order of the select list and must change with it.
    for (; !query->Eof(); query->Next()) {
        auto cart = std::make_unique<TCartObject>();
        cart->Id = query->AsInteger(0);
        cart->OrderId = query->AsInteger(1);
        cart->CustomerId = query->AsInteger(2);
        cart->Title = query->AsString(3);
        cart->StateType = query->AsString(4);
        cart->Amount = query->AsFloat(5);
        cart->Qty = query->AsFloat(6);
        carts.push_back(std::move(cart));
    }
    return carts;
}

QString NewCartTitle(int TabCount)
{
    return scartname.Text() + QString::number(TabCount + 1);
}

std::unique_ptr<TCartObject> CreateCartObject(const QString &Title, const QString &StateType, int CustomerId)
{
    auto cart = std::make_unique<TCartObject>();
    // NewCart is handed Id and OrderId, the two identifying fields that are not assigned below.
    // CustomerId is not passed to it and is set on the object only.
    NewCart(Title, StateType, 0, cart->Id, cart->OrderId);
    cart->Title = Title;
    cart->StateType = StateType;
    cart->CustomerId = CustomerId;
    return cart;
}

QString CartTabCaption(const QString &Title)
{
    // Only the title is escaped, so the picture tag works as markup while a title such as "A<B"
    // shows literally.
    return QStringLiteral("<IMG src=\"idx:23\" align=\"middle\"></img> ") + Title.toHtmlEscaped();
}

void StoreCartOrder(const std::vector<int> &CartIds)
{
    auto query = NewOrdersQuery();
    InTransaction(*query, [&] {
        // Prepared once and bound again for each cart. With CartIds {7, 3}, cart 7 gets forder 0
        // and cart 3 gets forder 1.
        PrepareStatement(*query, "update customer_cart set forder=? where _id=?");
        for (std::size_t i = 0; i < CartIds.size(); ++i) {
            query->BindInteger(0, int(i));
            query->BindInteger(1, CartIds[i]);
            query->ExecSQL();
        }
    });
}

void RenameCart(TCartObject &Cart, const QString &Title)
{
    auto query = NewOrdersQuery();
    // The row is written before the object, so an exception here leaves Cart.Title at its old
    // value.
    ExecStatement(*query, "update customer_cart set ftitle=? where _id=?", {Title, Cart.Id});
    Cart.Title = Title;
}

bool UpdateCartStateType(TCartObject &Cart, const QString &StockColumn)
{
    // A name that differs only in letter case counts as the same column: nothing is written and
    // the cart keeps its present spelling.
    if (Cart.StateType.compare(StockColumn, Qt::CaseInsensitive) == 0)
        return false;
    auto query = NewOrdersQuery();
    ExecStatement(*query, "update customer_cart set fstate_type=? where _id=?", {StockColumn, Cart.Id});
    Cart.StateType = StockColumn;
    return true;
}

QString CartFooterMarkup(Qt::Alignment Alignment, const QString &Text)
{
    QString align = QStringLiteral("left");
    // Right is tested before centre and wins if both flags are set; an alignment with neither flag
    // falls back to left.
    if (Alignment & Qt::AlignRight)
        align = QStringLiteral("right");
    else if (Alignment & Qt::AlignHCenter)
        align = QStringLiteral("center");
    return QStringLiteral("<p align=\"%1\"><font size=\"9px\"><b>%2</b></font></p>").arg(align, Text.toHtmlEscaped());
}

QString PriceColumnTitle(const QString &PriceColumn)
{
    // The local shared pointer keeps the list alive while the item found in it is read. The list
    // itself may be null, which gives an empty title like an unknown column does.
    const std::shared_ptr<TAttrSetupList> attributes = AttrSetupList();
    const TAttrSetupItem *item = attributes ? attributes->FindByFieldName(PriceColumn) : nullptr;
    return item ? item->Name : QString();
}

QString CartCustomerInfo(const TCustomer &Customer)
{
    const double discount = Customer.DiscountValue();
    // The four values go into one arg call, which replaces the markers in a single pass; with
    // chained calls, a "%2" inside a customer's data would be taken for a marker.
    return scustomerdiscount.Text().arg(Customer.Number().toHtmlEscaped(), FormatNumber(discount),
                                        PriceColumnTitle(Customer.PriceType()).toHtmlEscaped(),
                                        Customer.Email().toHtmlEscaped());
}

TPickerRequest DealerCustomerPicker(int DealerId, int CategoryVariantId)
{
    TPickerRequest request;
    request.Name = QStringLiteral("selectcustomer");
    request.Caption = stitleselectcustomer.Text();
    request.SelectSQL = QStringLiteral("select _id, fnumber, fname, femail, 0, fcity,fphone,fcompany,finn,fdealer_id "
                                       "from customer where _id<>0 and fdealer_id=%1 order by fname")
                            .arg(DealerId);
    // The named parameters match the Field names of the columns below, so a renamed field has to
    // change in both places. A new row gets the same fdealer_id that SelectSQL filters on, so it
    // shows up in this dealer's list. UpdateSQL and DeleteSQL stay empty.
    request.InsertSQL =
        QStringLiteral("INSERT into customer (fnumber, fname, femail, fsync_id, fcity,fphone,fcompany,finn,"
                       "fprice_type, fstate_type, fpricing, fdiscount_value,fright_locked,fdealer_id,"
                       "fcategory_variant_id)  values (:fnumber, :fname, :femail, 0, :fcity,:fphone,:fcompany,:finn,"
                       "'fprice','fstate','',0,0,%1,%2)")
            .arg(DealerId)
            .arg(CategoryVariantId);
    // Only the name column has a default text for a new row.
    request.Columns = {
        {scolumnnumbercaption, QStringLiteral("fnumber"), 60, QString()},
        {scolumnnamecaption, QStringLiteral("fname"), 150, snewclientinsert},
        {scolumnemailcaption, QStringLiteral("femail"), 90, QString()},
        {scolumncitycaption, QStringLiteral("fcity"), 60, QString()},
        {scolumnphonecaption, QStringLiteral("fphone"), 60, QString()},
        {scolumncompanycaption, QStringLiteral("fcompany"), 90, QString()},
        {scolumninncaption, QStringLiteral("finn"), 60, QString()},
    };
    return request;
}

bool IsCartLineQuantity(double Quantity)
{
    // NaN and infinity are refused first. Fractions pass: 0.5 is accepted, as is 2147483647, while
    // 0 and 2147483648 are not.
    return std::isfinite(Quantity) && Quantity > 0 && Quantity <= double(MaxLineQuantity);
}
