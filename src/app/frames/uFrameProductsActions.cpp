// The product list's actions and menus: add to cart, the favourites, copy, column setup, filter by value, clear the
// filters, show in catalog and the search keys.
#include "app/frames/uFrameProducts.h"

#include "controls/htmlmarkup.h"
#include "controls/uEditBtnEx.h"
#include "controls/uImageList.h"
#include "controls/uVTGrid.h"
#include "controls/udialoghtml.h"
#include "core/uConst.h"
#include "core/uOrdersData.h"
#include "core/uResourceStrings.h"
#include "core/ucategorydata.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>

namespace
{

// The first argument is the key of the text, the second the text itself. A %1 or %2 stays in the
// text until QString::arg fills it at the place of use.
const TResourceString sAddToCart("uframeproducts.saddtocart", "Добавить в корзину");
const TResourceString sAddToFavorite("uframeproducts.saddtofavorite", "Добавить в «%1»");
const TResourceString sDelFromFavorite("uframeproducts.sdelfromfavorite", "Удалить из «%1»");
const TResourceString sClipbrdCopy("uframeproducts.sclipbrdcopy", "Копировать значение");
const TResourceString sColumnsSetup("uframeproducts.scolumnssetup", "Параметры колонок");
const TResourceString sSelectViewPort("uframeproducts.sselectviewport", "Вид списка");
const TResourceString sSelectViewPortHint("uframeproducts.sselectviewporthint", "Выбор вида списка");
const TResourceString sShowInCatalog("uframeproducts.sshowincatalog", "Показать в каталоге");
const TResourceString sFilterColumn("uframeproducts.sfiltercolumn", "Фильтр по значению");
const TResourceString sFilterClear("uframeproducts.sfilterclear", "Сбросить фильтр");
const TResourceString sSearchBeginLine("uframeproducts.ssearchbeginline", "Поиск с начала строки");
const TResourceString sIgnoreSpecial("uframeproducts.signorespecial", "Без учета спец. символов");
// This text is shown as HTML, so whatever replaces %1 has to go through HTMLEscape first;
// otherwise a name containing < or & would be read as markup.
const TResourceString
    sInCartQuestion("uframeproducts.sincartquestion",
                    "Позиция «<font color=\"#11417B\">%1</font>» уже есть в корзине.<br><b>Изменить?</b>");
// %1 is the product's name and %2 the title of the favourites. Both are passed in a single arg
// call, which replaces them in one pass, so a product name that itself contains "%2" stays as it
// is.
const TResourceString
    sDelFavoriteQuestion("uresourcestring.msgquestionfavoritepositiondelete",
                         "Вы действительно хотите <b>удалить</b> позицию <b>«%1»</b> из раздела «%2»?<br>");
const TResourceString sEqual("uframeproducts.sequal", "Равно");
const TResourceString sNotEqual("uframeproducts.snotequal", "Не равно");
const TResourceString sGreater("uframeproducts.sgreater", "Больше");
const TResourceString sLess("uframeproducts.sless", "Меньше");
const TResourceString sGreaterOrEqual("uframeproducts.sgreaterorequal", "Больше или равно");
const TResourceString sLessOrEqual("uframeproducts.slessorequal", "Меньше или равно");
const TResourceString sContains("uframeproducts.scontains", "Содержит");
const TResourceString sNotContains("uframeproducts.snotcontains", "Не содержит");

// Makes an action owned by Owner and also adds it to that widget, since a shortcut works only for
// an action that belongs to a widget. The shortcut context limits the keys to the focus being in
// Owner or its children, so several product frames in one window can use the same keys without
// becoming ambiguous.
QAction *NewAction(QWidget *Owner, const QString &Name, const QString &Caption, QList<QKeySequence> Keys = {})
{
    auto *action = new QAction(Caption, Owner);
    action->setObjectName(Name);
    action->setShortcuts(Keys);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    Owner->addAction(action);
    return action;
}

} // namespace

// FGrid has to exist before this runs, because the context menu signal is connected to it and
// UpdateActions at the end reads it. ProductsPopupMenu is looked up only when the signal arrives,
// so CreateMenus may follow later.
void TfFrameProducts::CreateActions()
{
    const QString favorites = AppConst->FavoritesTitle();
    aAddToCart = NewAction(this, QStringLiteral("aAddToCart"), sAddToCart.Text());
    aAddToFavorite = NewAction(this, QStringLiteral("aAddToFavorite"), sAddToFavorite.Text().arg(favorites));
    aDelFromFavorite = NewAction(this, QStringLiteral("aDelFromFavorite"), sDelFromFavorite.Text().arg(favorites));
    aClipbrdCopy = NewAction(this, QStringLiteral("aClipbrdCopy"), sClipbrdCopy.Text(),
                             {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    aColumnsSetup = NewAction(this, QStringLiteral("aColumnsSetup"), sColumnsSetup.Text());
    aSelectViewPort = NewAction(this, QStringLiteral("aSelectViewPort"), sSelectViewPort.Text());
    aSelectViewPort->setToolTip(sSelectViewPortHint.Text());
    aShowinCatalog =
        NewAction(this, QStringLiteral("aShowinCatalog"), sShowInCatalog.Text(), {QKeySequence(Qt::CTRL | Qt::Key_P)});
    // Has no caption because it is reached by its keys and stands in none of the menus built here.
    aSimpleSearch = NewAction(this, QStringLiteral("aSimpleSearch"), QString(),
                              {QKeySequence(Qt::CTRL | Qt::Key_F), QKeySequence(Qt::Key_F3)});
    aFilterColumn =
        NewAction(this, QStringLiteral("aFilterColumn"), sFilterColumn.Text(), {QKeySequence(Qt::ALT | Qt::Key_F3)});
    // UpdateActions keeps this action disabled while the filter footer is hidden. A disabled
    // action does not take its shortcut, so Escape is then left to other handlers.
    aFilterClear = NewAction(this, QStringLiteral("aFilterClear"), sFilterClear.Text(), {QKeySequence(Qt::Key_Escape)});
    // Made without NewAction: it has no shortcut and is not added to the frame, so it is offered
    // through the popup menu alone.
    aSearchBeginLine = new QAction(sSearchBeginLine.Text(), this);
    aSearchBeginLine->setCheckable(true);

    connect(aAddToCart, &QAction::triggered, this, [this] { AddToCart(); });
    connect(aAddToFavorite, &QAction::triggered, this, [this] { AddToFavorites(); });
    connect(aDelFromFavorite, &QAction::triggered, this, [this] { DeleteFromFavorites(); });
    connect(aClipbrdCopy, &QAction::triggered, this, [this] {
        // A negative node means that no row has the focus; the clipboard then keeps its content.
        const int node = FGrid->FocusedNode();
        if (node >= 0)
            QGuiApplication::clipboard()->setText(FGrid->GetCellText(node, FGrid->FocusedColumn()));
    });
    connect(aColumnsSetup, &QAction::triggered, this, [this] {
        if (!ColumnsSetupDialog)
            return;
        ColumnsSetupDialog(*FGrid);
        // Shown, hidden or resized columns move their filter fields.
        FGrid->PlaceColumnControls();
    });
    connect(aSelectViewPort, &QAction::triggered, this, [this] { PopupViewMenu(); });
    connect(aShowinCatalog, &QAction::triggered, this, [this] { DoFrameEvent(fmShowProductInCatalog, FGrid); });
    connect(aSimpleSearch, &QAction::triggered, this, [this] {
        if (!SearchEdit)
            return;
        // The keys work in two steps: the first press moves the focus into the search field, and a
        // press while the focus is already there runs the search as Enter does. With an empty
        // field the second press does nothing.
        if (SearchEdit->Edit()->hasFocus()) {
            if (!SearchEdit->Text().isEmpty())
                ApplySearch(SearchEdit->Text());
            return;
        }
        SearchEdit->Edit()->setFocus();
        // With the old text selected, the next typed character replaces it.
        SearchEdit->Edit()->selectAll();
    });
    connect(aFilterColumn, &QAction::triggered, this, [this] { FilterByFocusedValue(); });
    connect(aFilterClear, &QAction::triggered, this, [this] { ClearAllFilters(); });
    // Connected to toggled, so it also runs when the popup menu sets the check mark from the
    // grid's state; the grid then just gets its own value back.
    connect(aSearchBeginLine, &QAction::toggled, this, [this](bool Checked) { FGrid->SetSearchBeginLine(Checked); });
    connect(FGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &Point) { ProductsPopupMenu->popup(FGrid->viewport()->mapToGlobal(Point)); });
    UpdateActions();
}

// Can be called again, for example once the pictures are known: the icons are set on each call,
// while a menu is built only as long as its pointer is null. The actions must already exist, so
// CreateActions comes first.
void TfFrameProducts::CreateMenus()
{
    auto picture = [this](QAction *Action, int Index) {
        // Without a list, or with an index past its end, the action keeps the icon it has.
        if (FToolbar16 && Index < FToolbar16->Count())
            Action->setIcon(FToolbar16->Pixmap(Index));
    };
    picture(aSelectViewPort, 29);
    picture(aFilterColumn, 12);
    picture(aFilterClear, 11);

    if (!ProductsPopupMenu) {
        ProductsPopupMenu = new QMenu(this);
        ProductsPopupMenu->setObjectName(QStringLiteral("ProductsPopupMenu"));
        ProductsPopupMenu->addAction(aAddToCart);
        ProductsPopupMenu->addSeparator();
        ProductsPopupMenu->addAction(aAddToFavorite);
        ProductsPopupMenu->addAction(aDelFromFavorite);
        // The separators are kept so that they can be hidden together with their group; otherwise
        // a hidden group would leave a stray line.
        QAction *favoritesLine = ProductsPopupMenu->addSeparator();
        ProductsPopupMenu->addAction(aFilterColumn);
        ProductsPopupMenu->addAction(aFilterClear);
        QAction *filterLine = ProductsPopupMenu->addSeparator();
        ProductsPopupMenu->addAction(aSearchBeginLine);
        ProductsPopupMenu->addSeparator();
        ProductsPopupMenu->addAction(aColumnsSetup);
        ProductsPopupMenu->addAction(aClipbrdCopy);
        ProductsPopupMenu->addAction(aShowinCatalog);
        // What the menu offers is worked out at each opening, because the favourites setting, the
        // grid's search mode and the focused row can change between two openings.
        connect(ProductsPopupMenu, &QMenu::aboutToShow, this, [this, favoritesLine, filterLine] {
            aSearchBeginLine->setChecked(FGrid->SearchBeginLine());
            const bool favorites = AppConst->FavoritesEnabled();
            aAddToFavorite->setVisible(favorites);
            aDelFromFavorite->setVisible(favorites);
            favoritesLine->setVisible(favorites);
            aFilterColumn->setVisible(IsMainList());
            aFilterClear->setVisible(IsMainList());
            filterLine->setVisible(IsMainList());
            UpdateActions();
        });
    }
    if (!ViewPortPopupMenu) {
        ViewPortPopupMenu = new QMenu(this);
        ViewPortPopupMenu->setObjectName(QStringLiteral("ViewPortPopupMenu"));
    }
    if (!NumberPopupMenu) {
        NumberPopupMenu = new QMenu(this);
        NumberPopupMenu->setObjectName(QStringLiteral("NumberPopupMenu"));
        // The position in this table is the operator number given to the column, and the second
        // value is the picture for the condition button. "Меньше" stands at position 3, so
        // choosing it sets operator 3 and picture 18. Changing the order would change what the
        // entries do.
        const std::pair<const TResourceString *, int> conditions[] = {{&sEqual, 15},          {&sNotEqual, 16},
                                                                      {&sGreater, 17},        {&sLess, 18},
                                                                      {&sGreaterOrEqual, 19}, {&sLessOrEqual, 20}};
        for (int tag = 0; tag < 6; ++tag) {
            QAction *item = NumberPopupMenu->addAction(conditions[tag].first->Text());
            item->setData(tag);
            const int image = conditions[tag].second;
            // One menu serves all the number columns, so the column is taken from FMenuColumn at
            // the moment of the click. It may no longer exist by then, in which case nothing
            // happens.
            connect(item, &QAction::triggered, this, [this, tag, image, item] {
                TVTGridColumn *column = FGrid->GridColumnByIndex(FMenuColumn);
                if (!column)
                    return;
                // The operator is set before ApplyColumnFilter, which filters with the condition
                // the column holds at that time.
                column->SetFilterOperator(tag);
                SetConditionLook(FMenuColumn, image, item->text());
                ApplyColumnFilter(FMenuColumn);
            });
        }
    }
    if (!StringPopupMenu) {
        StringPopupMenu = new QMenu(this);
        StringPopupMenu->setObjectName(QStringLiteral("StringPopupMenu"));
        // These four entries are created with tags 0 to 3 but stay invisible, so the entry with
        // tag 4 below is the one the user sees.
        const TResourceString *const hidden[] = {&sEqual, &sNotEqual, &sContains, &sNotContains};
        for (int tag = 0; tag < 4; ++tag) {
            QAction *item = StringPopupMenu->addAction(hidden[tag]->Text());
            item->setData(tag);
            item->setVisible(false);
        }
        QAction *ignore = StringPopupMenu->addAction(sIgnoreSpecial.Text());
        ignore->setData(4);
        ignore->setCheckable(true);
        // Connected to triggered, so setting the check mark from code does not run it. The -1
        // keeps the button's picture and changes just the hint.
        connect(ignore, &QAction::triggered, this, [this, ignore](bool Checked) {
            if (TVTGridColumn *column = FGrid->GridColumnByIndex(FMenuColumn)) {
                column->SetSpChIgnore(Checked);
                SetConditionLook(FMenuColumn, -1, ignore->text());
            }
        });
    }
}

// Recomputes the enabled state of the actions from the grid, the settings and the filter footer.
// It has to run again after anything that changes one of these, as the actions do not follow them
// by themselves.
void TfFrameProducts::UpdateActions()
{
    const bool loaded = FGrid->DataLoaded();
    TVTGridDataClass *row = FGrid->FocusedData();
    const bool focused = loaded && row;
    // Without the in-stock setting every row passes. With it, the row needs an FSTATE field above
    // 0, so a list without that field keeps the cart action disabled. FieldIndex fills
    // FStateIndex, therefore it must be evaluated before AsFloat uses the index.
    const bool inStock =
        !AppConst->InStockOnly() || (row && FieldIndex(FStateIndex, "FSTATE") >= 0 && row->AsFloat(FStateIndex) > 0);
    aAddToCart->setEnabled(focused && inStock && AddToCartDialog);

    const bool favorites = AppConst->FavoritesEnabled() && focused;
    // favorites already implies a focused row, so row is not null when its ID is read, and no
    // lookup is made while the favourites are switched off.
    const bool favorite = favorites && IsFavorite(row->ID());
    // For a focused row exactly one of the two actions is enabled; without a row, or with the
    // favourites switched off, neither is.
    aAddToFavorite->setEnabled(favorites && !favorite);
    aDelFromFavorite->setEnabled(favorites && favorite);
    aClipbrdCopy->setEnabled(focused);
    aColumnsSetup->setEnabled(bool(ColumnsSetupDialog));
    aShowinCatalog->setEnabled(focused);
    aSimpleSearch->setEnabled(IsMainList());
    // isVisibleTo asks whether the footer would show if the frame did, so the result does not
    // depend on the frame itself being hidden at the moment.
    aFilterClear->setEnabled(IsMainList() && loaded && FGrid->GetRecordCount() > 0 && pFooter->isVisibleTo(this));
    UpdateFilterColumnAction();
}

bool TfFrameProducts::IsFavorite(int ProductId)
{
    const int version = FavoritesVersion();
    // The last answer holds while both the product and the favourites version are the same. Asking
    // twice for product 15 at version 3 makes one lookup; at version 4 the next call looks it up
    // again.
    if (ProductId != FFavoriteProductId || version != FFavoriteVersion) {
        FFavorite = GetFavoritePosition(ProductId) > 0;
        FFavoriteProductId = ProductId;
        FFavoriteVersion = version;
    }
    return FFavorite;
}

void TfFrameProducts::UpdateFilterColumnAction()
{
    bool byValue = IsMainList() && FGrid->DataLoaded() && FGrid->FocusedData();
    if (byValue) {
        const TVTGridColumn *column = FGrid->GridColumnByIndex(FGrid->FocusedColumn());
        const int node = FGrid->FocusedNode();
        // The checks run from left to right, so the column is known to exist and the node to be
        // valid before the cell is read. An empty cell gives no value to filter by and leaves the
        // action disabled.
        byValue = column && column->ValuesType() < 2 && const_cast<TVTGridColumn *>(column)->ResolveDataIndex() >= 0 &&
                  node >= 0 && !FGrid->GetCellText(node, FGrid->FocusedColumn()).isEmpty();
    }
    aFilterColumn->setEnabled(byValue);
}

void TfFrameProducts::AddToCart()
{
    if (!AddToCartDialog || !FGrid->FocusedData())
        return;
    const double basePrice = FGrid->FocusedAsFloat(QStringLiteral("FBASEPRICE"));
    const double price = FGrid->FocusedAsFloat(QStringLiteral("FPRICECALC"));
    // Goes into the dialog as the quantity the row shows and comes back as the quantity the cart
    // holds after confirming.
    double quantity = FGrid->FocusedAsFloat(QStringLiteral("FQTY"));
    const double amount = FGrid->FocusedAsFloat(QStringLiteral("FAMOUNT"));
    // The question comes up only when the setting asks for it and the row already has a quantity;
    // any answer other than yes ends here with nothing changed.
    if (AppConst->AskIfInCart() && quantity != 0 &&
        MsgQuestion(sInCartQuestion.Text().arg(HTMLEscape(FGrid->FocusedAsString(QStringLiteral("FNAME"))))) != mrYes)
        return;
    if (!AddToCartDialog(*FGrid, FGrid->FocusedData()->ID(), amount, price, basePrice, quantity,
                         AppConst->CurrentCart()))
        return;
    // The new quantity is written straight into the row, so the list need not be read again. The
    // row and the flag are set before the event is sent, so that a handler looking at this frame
    // finds the new state.
    FGrid->SetFocusedAsFloat(QStringLiteral("FQTY"), quantity);
    FRowsMayHoldCart = true;
    DoFrameEvent(fmCartChanged, FGrid);
}

void TfFrameProducts::AddToFavorites()
{
    if (!FGrid->FocusedData())
        return;
    AddFavorite(FGrid->FocusedData()->ID());
    // Swaps the enabled add and remove actions. This relies on AddFavorite changing
    // FavoritesVersion(); with the same version IsFavorite would return its remembered answer.
    UpdateActions();
    DoFrameEvent(fmFavoriteAdded, FGrid);
}

void TfFrameProducts::DeleteFromFavorites()
{
    TVTGridDataClass *row = FGrid->FocusedData();
    if (!row)
        return;
    if (MsgQuestion(sDelFavoriteQuestion.Text().arg(HTMLEscape(FGrid->FocusedAsString(QStringLiteral("fname"))),
                                                    HTMLEscape(AppConst->FavoritesTitle()))) != mrYes)
        return;
    const int product = row->ID();
    DeleteFavorite(product);
    if (FCategoryId == ciFavorites) {
        // The favourites list loses the row at once; the row after it keeps the focus.
        const int node = FGrid->FocusedNode();
        // The following row is looked up before the list is closed, since the rows are released
        // there. With 5 rows and the focus on node 2, the ID of node 3 is selected after loading;
        // on node 4, the last one, select is -1 and no row is asked for.
        const TVTGridDataClass *next = node + 1 < FGrid->GetRecordCount() ? FGrid->NodeData(node + 1) : nullptr;
        const int select = next ? next->ID() : -1;
        // Passing false drops the loaded rows. Kept rows would still contain the product just
        // removed and could be shown again.
        CloseList(false);
        LoadList(select);
    }
    UpdateActions();
    // Sent last, when the list and the actions already reflect the removal.
    DoFrameEvent(fmFavoriteRemoved, FGrid);
}
