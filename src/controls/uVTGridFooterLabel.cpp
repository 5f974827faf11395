// Footer labels of grid columns (see uVTGridFooterLabel.h).
#include "controls/uVTGridFooterLabel.h"

#include "controls/uVTGrid.h"
#include "controls/uVTGridColumn.h"
#include "controls/usHtmlLabel.h"

namespace
{

// Finds, makes, shows or hides a column's footer label, using this dynamic property on the label
// to recognise it when the column no longer holds it.
const char *const ColumnTag = "ColumnIndex";

} // namespace

TsHtmlLabel *GridFooterLabel(const TVTGrid &Grid, QWidget *Footer, const TVTGridColumn &Column, QWidget *&Control,
                             bool Shown)
{
    auto *label = qobject_cast<TsHtmlLabel *>(Control);
    for (auto *other : Footer->findChildren<TsHtmlLabel *>(Qt::FindDirectChildrenOnly)) {
        const QVariant tag = other->property(ColumnTag);
        if (!tag.isValid())
            continue; // not a column's label
        // A label held in Control takes precedence over the tag search. The loop still runs to the
        // end to hide leftovers: with 5 columns, tags from 5 up.
        if (!label && tag.toInt() == Column.Index())
            label = other;
        else if (tag.toInt() >= Grid.ColumnCount())
            other->hide();
    }
    if (!Shown) {
        if (label)
            label->hide();
        Control = nullptr;
        return nullptr;
    }
    if (!label)
        label = new TsHtmlLabel(Footer);
    label->setProperty(ColumnTag, Column.Index()); // columns move
    // Needed for a reused label too: the loop may have just hidden it because of its old tag.
    label->show();
    Control = label;
    return label;
}
