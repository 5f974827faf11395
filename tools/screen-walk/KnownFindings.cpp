// The known findings of the screen walk (see KnownFindings.h): each a pattern of whole finding lines, with what it
// stands for and who mends it. Remove an entry once its mend has landed; the walk then checks that screen again.
#include "KnownFindings.h"

#include <QList>
#include <QRegularExpression>

namespace
{

const QList<QRegularExpression> &Known()
{
    static const QList<QRegularExpression> Patterns = [] {
        const char *const Lines[] = {
            // Prices and stock out of sight (issue 42, item 8; the demo catalog's column order and widths and the
            // grid's auto-size column): the product, cart and related lists cut their names, the column filters
            // above the product list their captions, the search field its hint at the designed size, and the cart's
            // totals caption stands under a column scrolled out of view.
            "^cut: [^:]+: FRAME_CENTER/FRAME_PRODUCTS/products/column Наименование: .*$",
            "^cut: [^:]+: FRAME_CART/CartTab/cart/column Наименование: .*$",
            "^cut: order[^:]*: TABSPANEL/pOrderProducts/orderproducts/column Наименование: .*$",
            "^cut: [^:]+: FRAME_RIGHT/FRAME_PRODUCTS_RELATED[12]/products_related[12]/column (Наименование|Товар): .*$",
            "^cut: [^:]+: FRAME_PRODUCTS/pTopFilter/Edit: (Артикул|Материал|Цена|Остаток|В "
            "корзине|Производитель|Цвет)$",
            // With the new column order the cart's narrow columns cut their titles.
            "^cut: [^:]+: CartTab/cart/Header: (Опции|Базовая цена)$",
            "^cut: [^:]+: pTopFilterSimple/SearchEdit/Edit: (Задайте условия поиска|Type what to search for)$",
            "^cut: [^:]+: CartTab/pFooter/TsHtmlLabel: (Итоги:|Totals:)$",
            // The sample plug-in's grid shows the catalog's product list with the same widths.
            "^cut: fPluginForm[^:]*: PluginManager::TvelpGridProducts/column Наименование: .*$",
        };
        QList<QRegularExpression> List;
        for (const char *Line : Lines)
            List << QRegularExpression(QString::fromUtf8(Line));
        return List;
    }();
    return Patterns;
}

} // namespace

bool KnownFinding(const QString &Line)
{
    for (const QRegularExpression &Pattern : Known())
        if (Pattern.match(Line).hasMatch())
            return true;
    return false;
}
