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
            "^cut: [^:]+: FRAME_RIGHT/FRAME_PRODUCTS_RELATED[12]/products_related[12]/column (Наименование|Товар): .*$",
            "^cut: [^:]+: FRAME_PRODUCTS/pTopFilter/Edit: (Артикул|Материал|Цена|Остаток|В "
            "корзине|Производитель|Цвет)$",
            // With the new column order the cart's narrow columns cut their titles.
            "^cut: [^:]+: CartTab/cart/Header: (Опции|Базовая цена)$",
            "^cut: [^:]+: pTopFilterSimple/SearchEdit/Edit: (Задайте условия поиска|Type what to search for)$",
            "^cut: [^:]+: CartTab/pFooter/TsHtmlLabel: (Итоги:|Totals:)$",
            // The sample plug-in's grid shows the catalog's product list with the same widths.
            "^cut: fPluginForm[^:]*: PluginManager::TvelpGridProducts/column Наименование: .*$",
            // The order window is larger than the designed screen, with its right third above the grid empty
            // (issue 42, item 15).
            "^window: order[^:]*: fCustomerOrder: 1060x640, larger than the designed screen of 913x604$",
            "^window: order[^:]*: fCustomerOrder: an empty area of 312x232 at 744,0$",
            // The order window's totals lose their last character to the blank after a right-aligned text of the
            // mini-HTML layout (being mended there; the ordering test checks that the walk reports them meanwhile).
            "^cut: order[^:]*: pOrderProducts/pFooter/TsHtmlLabel: [0-9.]+$",
            // The same blank cuts the last character of the status line's right-aligned update text (its failure
            // text is cut by the status bar too: issue 42, item 17).
            "^cut: [^:]+: StatusBar/pUpdateStatus: .*$",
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
