// Tests of the product list frame on the small demo catalog: a category's rows, rapid category switching, the
// full-text search and the catalog filter with the frame messages they send, column filters, value filter windows and
// the footer, the cart quantities and colours of the rows, the favourites actions, the column setup, rows kept per
// category, the related-products frames, and adding to the cart by double click and Enter.
#include "DemoCatalogContent.h"
#include "TestWait.h"
#include "app/dialogs/uDialogAddToCart.h"
#include "app/dialogs/uvtgridcolumnssetup.h"
#include "app/frames/uFrameProducts.h"
#include "controls/uEditBtnEx.h"
#include "controls/uSpeedButtonEx.h"
#include "controls/uVTGrid.h"
#include "controls/uVTGridColumnFilterWindow.h"
#include "controls/uVTGridModel.h"
#include "controls/udialoghtml.h"
#include "controls/usHtmlLabel.h"
#include "core/uAppEnvGridViews.h"
#include "core/uCatalogHelpers.h"
#include "core/uCategoryTree.h"
#include "core/uNativeSQLLite3.h"
#include "core/uOrdersData.h"
#include "support/catalog_fixture.h"
#include "support/modal_answer.h"
#include "support/screenshot.h"
#include "support/user_input.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

namespace
{

class FrameProductsTest : public TCatalogTest
{
protected:
    void SetUp() override
    {
        TCatalogTest::SetUp();
        AppConst->LoadLocalConst();
        AppConst->SetCategoryVariantId(-1);
        AppConst->SetSearchMode(2);
        AppConst->SetCurrentCart(0);
        LoadGridViews();
        FillCategoryTree(Tree, TCategoryTreeOptions::FromAppConst(false), -1);
    }

    // The frame, with the messages it sends recorded.
    std::unique_ptr<TfFrameProducts> MakeFrame(int RelatedIndex = -1)
    {
        std::unique_ptr<TfFrameProducts> frame(RelatedIndex < 0
                                                   ? CreateFrameProducts(nullptr, nullptr)
                                                   : CreateFrameProductsRelated(nullptr, nullptr, RelatedIndex));
        frame->SetOnFrameEvent([this](TfFrameBase *, int Code, QObject *) { Sent << Code; });
        frame->resize(900, 400);
        return frame;
    }

    void Show(TfFrameProducts &Frame, int CategoryId, int SelectId = -1)
    {
        TCategoryNode *node = Tree.FindNodeById(CategoryId);
        Frame.ShowCategory(CategoryId, -1, SelectId, node ? node->Row() : nullptr);
    }

    static bool Loaded(TfFrameProducts &Frame)
    {
        return WaitUntil([&] { return !Frame.Grid()->Loading() && Frame.Grid()->DataLoaded(); });
    }

    // Row ids of the visible rows, sorted.
    static QList<int> Ids(TfFrameProducts &Frame)
    {
        QList<int> ids;
        for (int row = 0; row < Frame.Grid()->VisibleCount(); ++row)
            ids << Frame.Grid()->NodeData(Frame.Grid()->NodeOfRow(row))->ID();
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // The products of a leaf category, from the generator's own records.
    static QList<int> DemoProductsIn(int CategoryId)
    {
        QList<int> ids;
        for (int id = 1; id <= TDemoCatalogOptions::Small().Products; ++id)
            if (MakeDemoProduct(id).CategoryId == CategoryId)
                ids << id;
        return ids;
    }

    // Two leaves with products.
    static std::pair<int, int> TwoLeaves()
    {
        QList<int> leaves;
        for (const TDemoCategory &category : DemoCategories())
            if (category.LeafIndex >= 0 && !DemoProductsIn(category.Id).isEmpty())
                leaves << category.Id;
        return {leaves.at(0), leaves.at(1)};
    }

    TCategoryTree Tree;
    QList<int> Sent;
};

TEST_F(FrameProductsTest, ACategoryShowsItsProductsAndRapidSwitchingEndsOnTheLastOne)
{
    auto frame = MakeFrame();
    EXPECT_EQ(frame->objectName(), "FRAME_PRODUCTS");
    EXPECT_EQ(frame->Grid()->objectName(), "products");
    EXPECT_FALSE(frame->Grid()->DataLoaded()); // nothing until a category is set

    const auto [a, b] = TwoLeaves();
    Show(*frame, a);
    ASSERT_TRUE(Loaded(*frame));
    EXPECT_EQ(Ids(*frame), DemoProductsIn(a));
    EXPECT_GE(frame->Grid()->FieldIndexByName("FQTY"), 0);
    EXPECT_GE(frame->Grid()->FieldIndexByName("fmanufacturer"), 0);
    // Colour codes show as the names of the attribute's values.
    const int colour = frame->Grid()->GridColumnIndexByField("fattr_color");
    ASSERT_GE(colour, 0);
    for (int node = 0; node < frame->Grid()->GetRecordCount(); ++node) {
        const TDemoProduct product = MakeDemoProduct(frame->Grid()->NodeData(node)->ID());
        const QString text = frame->Grid()->GetCellText(node, colour);
        EXPECT_EQ(text.isEmpty(), product.ColorCodes.isEmpty()) << product.Id;
        EXPECT_FALSE(text.contains(QRegularExpression("\\d"))) << text.toStdString();
    }
    // Without a customer the price shown is the catalog's price.
    EXPECT_DOUBLE_EQ(frame->Grid()->FocusedAsFloat("FPRICECALC"), MakeDemoProduct(DemoProductsIn(a).first()).Price);

    // Each load is cancelled by the next; the list ends on the last category, whatever the others gave.
    for (int i = 0; i < 5; ++i) {
        Show(*frame, a);
        Show(*frame, b);
        Show(*frame, 999999); // gone after a catalog update: an empty list
    }
    Show(*frame, b, DemoProductsIn(b).last());
    ASSERT_TRUE(Loaded(*frame));
    EXPECT_EQ(Ids(*frame), DemoProductsIn(b));
    EXPECT_EQ(frame->GetIntValue("productid"), DemoProductsIn(b).last());
    Show(*frame, 999999);
    ASSERT_TRUE(Loaded(*frame));
    EXPECT_TRUE(Ids(*frame).isEmpty());
    EXPECT_FALSE(frame->aAddToCart->isEnabled());
}

TEST_F(FrameProductsTest, FullTextSearchShowsTheHitsInTheSearchResult)
{
    BuildFullTextIndex();
    auto frame = MakeFrame();
    Show(*frame, TwoLeaves().first);
    ASSERT_TRUE(Loaded(*frame));
    ASSERT_NE(frame->SearchEdit, nullptr); // made at the first load
    EXPECT_EQ(frame->SearchInGroup, nullptr);

    // The first word of a product's name finds that product; the tree is asked to show the search result.
    const QString word = MakeDemoProduct(1).Name.section(' ', 0, 0);
    Sent.clear();
    frame->ApplySearch(word);
    EXPECT_EQ(Sent, QList<int>({fmShowGeneralList, fmSearchNodeChanged}));
    Show(*frame, ciGeneralList);
    ASSERT_TRUE(Loaded(*frame));
    QList<int> hits;
    for (int id = 1; id <= TDemoCatalogOptions::Small().Products; ++id)
        if (MakeDemoProduct(id).Name.section(' ', 0, 0).compare(word, Qt::CaseInsensitive) == 0)
            hits << id;
    for (int id : hits)
        EXPECT_TRUE(Ids(*frame).contains(id)) << id;
    EXPECT_EQ(Tree.FindNodeById(ciGeneralList)->Row()->ProductCount(), frame->Grid()->GetRecordCount());
    EXPECT_TRUE(Sent.contains(fmRepaintCounts));
    EXPECT_TRUE(frame->aShowinCatalog->isVisible());

    // The same text again does nothing; texts with operators and quotes give an empty list, never an error.
    Sent.clear();
    frame->ApplySearch(word);
    EXPECT_TRUE(Sent.isEmpty());
    for (const QString &text :
         {QString("\"NEAR( * ) AND"), QString("'; drop table products; --"), QString(10000, u'я'), QString("   ")}) {
        frame->ApplySearch(text);
        ASSERT_TRUE(Loaded(*frame));
        EXPECT_TRUE(Ids(*frame).isEmpty()) << text.left(20).toStdString();
    }
    // Emptying the field while the search result shows empties the list.
    frame->ApplySearch(word);
    ASSERT_TRUE(Loaded(*frame));
    EXPECT_FALSE(Ids(*frame).isEmpty());
    frame->ClearSearch();
    ASSERT_TRUE(Loaded(*frame));
    EXPECT_TRUE(Ids(*frame).isEmpty());
}

TEST_F(FrameProductsTest, CatalogFilterColumnFiltersAndTheFooter)
{
    AppConst->SetSearchMode(1);
    auto frame = MakeFrame();
    Show(*frame, ciGeneralList);
    ASSERT_TRUE(Loaded(*frame));
    const int all = frame->Grid()->GetRecordCount();
    ASSERT_EQ(all, TDemoCatalogOptions::Small().Products);
    ASSERT_NE(frame->SearchInGroup, nullptr);

    // In the general list the text filters the loaded rows; the footer counts them.
    const QString word = MakeDemoProduct(1).Name.section(' ', 0, 0);
    Sent.clear();
    frame->SearchEdit->SetText(word);
    frame->ApplySearch(word);
    const int visible = frame->Grid()->VisibleCount();
    EXPECT_GT(visible, 0);
    EXPECT_LT(visible, all);
    EXPECT_TRUE(frame->pFooter->isVisibleTo(frame.get()));
    EXPECT_TRUE(
        frame->pFilterResult->Caption().contains(QString("Отфильтровано: %1 из %2 товаров.").arg(visible).arg(all)));
    EXPECT_TRUE(Sent.contains(fmProductFocusChanged));
    EXPECT_EQ(frame->SearchEdit->Color(), TfFrameProducts::FoundColor);
    frame->SearchEdit->SetText("несуществующее слово");
    frame->ApplySearch("несуществующее слово");
    EXPECT_EQ(frame->Grid()->VisibleCount(), 0);
    EXPECT_EQ(frame->SearchEdit->Color(), TfFrameProducts::NotFoundColor);

    // Clearing all filters shows every row again and hides the footer.
    frame->aFilterClear->setEnabled(true);
    frame->aFilterClear->trigger();
    EXPECT_EQ(frame->Grid()->VisibleCount(), all);
    EXPECT_FALSE(frame->pFooter->isVisibleTo(frame.get()));
    EXPECT_TRUE(frame->SearchEdit->Text().isEmpty());

    // A column's filter field: the product number column filtered by one number.
    const int column = frame->Grid()->GridColumnIndexByField("fnumber");
    ASSERT_GE(column, 0);
    TEditButtonEx *field = frame->ColumnFilterField(column);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->Edit()->placeholderText(), "Артикул");
    field->SetText(MakeDemoProduct(7).Number);
    frame->ApplyColumnFilter(column);
    EXPECT_EQ(Ids(*frame), QList<int>({7}));
    EXPECT_TRUE(frame->pFooter->isVisibleTo(frame.get()));
    SaveScreenshot(*frame, "frameproducts_filtered");
    frame->ClearColumnFilter(column);
    EXPECT_EQ(frame->Grid()->VisibleCount(), all);
    EXPECT_FALSE(frame->pFooter->isVisibleTo(frame.get()));

    // Outside the general list and without "Искать в группе " the text goes to the general list (108).
    frame->SearchInGroup->setChecked(false);
    Show(*frame, TwoLeaves().first);
    ASSERT_TRUE(Loaded(*frame));
    Sent.clear();
    frame->ApplySearch(word);
    EXPECT_EQ(Sent, QList<int>({fmShowGeneralList}));
}

// The colour a filter field is drawn with behind its text: a pixel of the field's picture in the entry's lower
// right corner, where no letter reaches.
QColor DrawnBackground(TEditButtonEx &Field)
{
    const QImage Picture = Field.grab().toImage();
    const QRect Entry = Field.Edit()->geometry();
    return Picture.pixelColor(Entry.right() - 1, Entry.bottom() - 1);
}

// Where the entry draws the first letter of its text, in its own coordinates: negative when it has scrolled the
// text so far that the first letter is cut off.
int FirstLetterX(QLineEdit &Edit)
{
    const QString BeforeCursor = Edit.text().left(Edit.cursorPosition());
    const QRect Cursor = Edit.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    return Cursor.center().x() - Edit.fontMetrics().horizontalAdvance(BeforeCursor);
}

TEST_F(FrameProductsTest, TheSearchBarGivesTheGroupBoxASecondRowWhenTheFirstIsShort)
{
    AppConst->SetSearchMode(1);
    auto frame = MakeFrame();
    Show(*frame, ciGeneralList);
    ASSERT_TRUE(Loaded(*frame));
    ASSERT_NE(frame->SearchInGroup, nullptr);
    QWidget *bar = frame->pTopFilterSimple;
    auto *caption = bar->findChild<QLabel *>();
    ASSERT_NE(caption, nullptr);
    frame->show();

    // Bar widths: roomy, and the list's share of the main window at its designed size.
    for (const int width : {900, 285}) {
        SCOPED_TRACE(width);
        frame->resize(width, 400);
        QApplication::processEvents();
        const QRect field = frame->SearchEdit->geometry();
        const QRect box = frame->SearchInGroup->geometry();
        // The caption, the field and the box are whole, never on top of each other, inside the bar.
        EXPECT_GE(caption->width(), caption->sizeHint().width());
        EXPECT_GE(field.width(), 100);
        EXPECT_GE(box.width(), frame->SearchInGroup->sizeHint().width());
        EXPECT_FALSE(field.intersects(box));
        EXPECT_FALSE(caption->geometry().intersects(field));
        EXPECT_TRUE(bar->rect().contains(box));
        EXPECT_TRUE(bar->rect().contains(field));
        // The box sits beside the field when there is room, else below it.
        EXPECT_EQ(box.top() >= field.bottom(), width == 285);
        // A click on the box's middle reaches it.
        const bool was = frame->SearchInGroup->isChecked();
        userinput::Click(frame->SearchInGroup, frame->SearchInGroup->rect().center());
        EXPECT_NE(frame->SearchInGroup->isChecked(), was);
    }
}

TEST_F(FrameProductsTest, FilterFieldsTakeTheFoundAndNotFoundColoursAsTheUserTypes)
{
    AppConst->SetSearchMode(1);
    auto frame = MakeFrame();
    frame->show();
    Show(*frame, ciGeneralList);
    ASSERT_TRUE(Loaded(*frame));
    const int all = frame->Grid()->GetRecordCount();
    const QColor Plain = DrawnBackground(*frame->SearchEdit);
    ASSERT_NE(Plain, TfFrameProducts::FoundColor);

    // The search field: a word that some products hold, then one that none does, each ended with Enter.
    QLineEdit *Search = frame->SearchEdit->Edit();
    userinput::Type(Search, MakeDemoProduct(1).Name.section(' ', 0, 0));
    userinput::Key(Search, Qt::Key_Return);
    EXPECT_GT(frame->Grid()->VisibleCount(), 0);
    EXPECT_EQ(DrawnBackground(*frame->SearchEdit), TfFrameProducts::FoundColor);
    userinput::Key(Search, Qt::Key_A, Qt::ControlModifier);
    userinput::Type(Search, "нетакогослова");
    userinput::Key(Search, Qt::Key_Return);
    EXPECT_EQ(frame->Grid()->VisibleCount(), 0);
    EXPECT_EQ(DrawnBackground(*frame->SearchEdit), TfFrameProducts::NotFoundColor);
    SaveScreenshot(*frame, "frameproducts_searchnotfound");
    // Its button clears the text and the colour.
    userinput::Click(frame->SearchEdit->GetButton());
    EXPECT_EQ(frame->Grid()->VisibleCount(), all);
    EXPECT_EQ(DrawnBackground(*frame->SearchEdit), Plain);

    // A column's filter field at the list's own width: the number typed shows from its first letter on.
    const int column = frame->Grid()->GridColumnIndexByField("fnumber");
    ASSERT_GE(column, 0);
    TEditButtonEx *field = frame->ColumnFilterField(column);
    ASSERT_NE(field, nullptr);
    frame->activateWindow();
    QApplication::setActiveWindow(frame.get());
    field->Edit()->setFocus();
    userinput::Type(field->Edit(), MakeDemoProduct(7).Number);
    userinput::Key(field->Edit(), Qt::Key_Return);
    EXPECT_EQ(Ids(*frame), QList<int>({7}));
    EXPECT_EQ(DrawnBackground(*field), TfFrameProducts::FoundColor);
    // The user goes on with Tab: the field shows its number from the first letter on.
    userinput::Key(field->Edit(), Qt::Key_Tab);
    EXPECT_FALSE(field->Edit()->hasFocus());
    EXPECT_GE(FirstLetterX(*field->Edit()), 0) << "the first letter is cut off";
    SaveScreenshot(*frame, "frameproducts_columnfound");
    userinput::Type(field->Edit(), "Я");
    userinput::Key(field->Edit(), Qt::Key_Return);
    EXPECT_EQ(frame->Grid()->VisibleCount(), 0);
    EXPECT_EQ(DrawnBackground(*field), TfFrameProducts::NotFoundColor);
    userinput::Click(field->GetButton());
    EXPECT_EQ(frame->Grid()->VisibleCount(), all);
    EXPECT_EQ(DrawnBackground(*field), Plain);
}

TEST_F(FrameProductsTest, TheSearchBarStandsFromTheStartAndColoursAFilterRunOnItsThread)
{
    AppConst->SetSearchMode(1);
    auto frame = MakeFrame();
    frame->show();
    QApplication::processEvents();
    // Before the first list: the bar is there, in its place, and takes text.
    ASSERT_NE(frame->SearchEdit, nullptr);
    EXPECT_TRUE(frame->SearchEdit->isVisible());
    const int gridTop = frame->Grid()->geometry().top();
    Show(*frame, ciGeneralList);
    ASSERT_TRUE(Loaded(*frame));
    EXPECT_EQ(frame->Grid()->geometry().top(), gridTop) << "the bar pushed the list down";

    // A list this long filters on a thread of its own: the field takes its colour when the rows are filtered.
    frame->Grid()->SetBackgroundRows(1);
    QLineEdit *Search = frame->SearchEdit->Edit();
    userinput::Type(Search, MakeDemoProduct(1).Name.section(' ', 0, 0));
    userinput::Key(Search, Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return !frame->Grid()->FilterPending(); }));
    EXPECT_GT(frame->Grid()->VisibleCount(), 0);
    EXPECT_LT(frame->Grid()->VisibleCount(), frame->Grid()->GetRecordCount());
    EXPECT_EQ(DrawnBackground(*frame->SearchEdit), TfFrameProducts::FoundColor);
    EXPECT_TRUE(frame->pFooter->isVisible());
}

TEST_F(FrameProductsTest, RowsShowWhatTheCurrentCartHolds)
{
    const auto [a, b] = TwoLeaves();
    const QList<int> products = DemoProductsIn(a);
    int cartId = 0, orderId = 0;
    NewCart("Корзина", "fstate", 0, cartId, orderId);
    AddProductToCart(false, products.first(), orderId, "", "", "", "", "", "", 0, "", 1, 10, 10, 3, 1);
    AppConst->SetCurrentCart(orderId);

    auto frame = MakeFrame();
    Show(*frame, a, products.first());
    ASSERT_TRUE(Loaded(*frame));
    EXPECT_DOUBLE_EQ(frame->Grid()->FocusedAsFloat("FQTY"), 3);
    EXPECT_DOUBLE_EQ(frame->Grid()->FocusedAsFloat("FAMOUNT"), 30);

    // The cart changed elsewhere: 102 brings the rows up to date; another cart shows nothing in them.
    AddProductToCart(false, products.first(), orderId, "", "", "", "", "", "", 0, "", 1, 10, 10, 5, 1);
    frame->Notify(fmCartSwitched, nullptr);
    EXPECT_DOUBLE_EQ(frame->Grid()->FocusedAsFloat("FQTY"), 5);
    AppConst->SetCurrentCart(orderId - 1);
    frame->Notify(fmCartSwitched, nullptr);
    EXPECT_DOUBLE_EQ(frame->Grid()->FocusedAsFloat("FQTY"), 0);
    EXPECT_FALSE(frame->Grid()->GridModified());
}

TEST_F(FrameProductsTest, DoubleClickAndEnterAddTheFocusedProductToTheCurrentCart)
{
    // A leaf with a product in stock and one without.
    int leaf = -1, inStock = -1, noStock = -1;
    for (const TDemoCategory &category : DemoCategories()) {
        inStock = noStock = -1;
        for (const int id : DemoProductsIn(category.Id)) {
            const TDemoProduct product = MakeDemoProduct(id);
            if (product.Pack.isEmpty() || product.Pack == "1") // no packs to fit
                (product.State > 0 ? inStock : noStock) = id;
        }
        if (category.LeafIndex >= 0 && inStock > 0 && noStock > 0) {
            leaf = category.Id;
            break;
        }
    }
    ASSERT_GT(leaf, 0);
    int cartId = 0, orderId = 0;
    NewCart("Корзина", "fstate", 0, cartId, orderId);
    AppConst->SetCurrentCart(orderId);
    SetCatalogConst(TCatalogConst::AskIfInCart, "1");
    SetCatalogConst(TCatalogConst::InStockOnly, "1");
    TfFrameProducts::AddToCartDialog = AddToCartInCatalogMode;
    auto frame = MakeFrame();
    frame->show();
    Show(*frame, leaf, inStock);
    ASSERT_TRUE(Loaded(*frame));
    TVTGrid *grid = frame->Grid();
    auto Line = [&](int Product) {
        TNativeQuerySqlite3 Query(OrdersDBFile);
        Query.SetSQL(QString("select fqty from customer_order_product where forder_id=%1 and fproduct_id=%2")
                         .arg(orderId)
                         .arg(Product));
        Query.Open();
        return Query.Eof() ? 0.0 : Query.AsFloat(0);
    };
    TModalAnswer Answer(mrNo);
    int quantity = 2;
    int dialogs = 0;
    Answer.OnWindow = [&](QWidget *Window) {
        auto *Dialog = qobject_cast<TfDialogAddToCart *>(Window);
        ASSERT_TRUE(Dialog);
        ++dialogs;
        Dialog->eQuantity->setValue(quantity);
        (Dialog->aOK->isEnabled() ? Dialog->aOK : Dialog->aCancel)->trigger();
    };
    auto DoubleClick = [&] {
        const QPoint at = grid->visualRect(grid->GridModel()->NodeIndex(grid->FocusedNode(), 0)).center();
        for (const QEvent::Type Type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                        QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            QMouseEvent Event(Type, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton,
                              Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(grid->viewport(), &Event);
        }
    };
    auto Enter = [&] {
        QKeyEvent Press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QApplication::sendEvent(grid, &Press);
    };

    // A double click on a product in stock: the dialog, the line, the row's quantity and message 100.
    Sent.clear();
    DoubleClick();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(Line(inStock), 2.0);
    EXPECT_DOUBLE_EQ(grid->FocusedAsFloat("FQTY"), 2);
    EXPECT_EQ(Sent.count(fmCartChanged), 1);

    // Enter on it again: the catalog asks first; No leaves all as it was.
    Enter();
    ASSERT_EQ(Answer.Messages.size(), 1);
    EXPECT_TRUE(Answer.Messages[0].contains("уже есть в корзине")) << Answer.Messages[0].toStdString();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(Sent.count(fmCartChanged), 1);
    // Yes opens the dialog with what the cart holds.
    Answer.SetAnswer(mrYes);
    quantity = 4;
    Enter();
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(Line(inStock), 4.0);
    EXPECT_EQ(Sent.count(fmCartChanged), 2);

    // A product without stock cannot be ordered when the catalog allows only products in stock.
    for (int node = 0; node < grid->NodeCount(); ++node)
        if (grid->NodeData(node)->ID() == noStock)
            grid->FocusNode(node, false);
    ASSERT_EQ(grid->FocusedData()->ID(), noStock);
    EXPECT_FALSE(frame->aAddToCart->isEnabled());
    DoubleClick();
    Enter();
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(Line(noStock), 0.0);
    TfFrameProducts::AddToCartDialog = nullptr;
}

TEST_F(FrameProductsTest, FavouritesActionsAddAndRemoveTheFocusedProduct)
{
    const int leaf = TwoLeaves().first;
    const int product = DemoProductsIn(leaf).first();
    auto frame = MakeFrame();
    Show(*frame, leaf, product);
    ASSERT_TRUE(Loaded(*frame));
    EXPECT_EQ(frame->aAddToFavorite->text(), "Добавить в «Избранное»");
    ASSERT_TRUE(frame->aAddToFavorite->isEnabled());
    EXPECT_FALSE(frame->aDelFromFavorite->isEnabled());
    frame->aAddToFavorite->trigger();
    EXPECT_GT(GetFavoritePosition(product), 0);
    EXPECT_EQ(Sent.last(), int(fmFavoriteAdded));
    EXPECT_FALSE(frame->aAddToFavorite->isEnabled());

    // In the favourites list a removal (answered Yes) takes the row away at once.
    Show(*frame, ciFavorites);
    ASSERT_TRUE(Loaded(*frame));
    EXPECT_EQ(Ids(*frame), QList<int>({product}));
    QTimer::singleShot(0, [] {
        if (auto *dialog = qobject_cast<TfDialogHtml *>(QApplication::activeModalWidget()))
            dialog->bYes->click();
    });
    frame->aDelFromFavorite->trigger();
    EXPECT_EQ(GetFavoritePosition(product), 0);
    EXPECT_EQ(Sent.last(), int(fmFavoriteRemoved));
    ASSERT_TRUE(Loaded(*frame));
    EXPECT_TRUE(Ids(*frame).isEmpty());
}

TEST_F(FrameProductsTest, FavouritesStateFollowsTheFocusedRowAndChangesMadeElsewhere)
{
    const int leaf = TwoLeaves().first;
    const QList<int> products = DemoProductsIn(leaf);
    ASSERT_GE(products.size(), 2);
    const int plain = products.at(0), favourite = products.at(1);
    AddFavorite(favourite);
    auto frame = MakeFrame();
    Show(*frame, leaf, plain);
    ASSERT_TRUE(Loaded(*frame));
    auto focus = [&](int Product) {
        for (int node = 0; node < frame->Grid()->GetRecordCount(); ++node)
            if (frame->Grid()->NodeData(node)->ID() == Product)
                frame->Grid()->FocusNode(node, true);
        ASSERT_EQ(frame->Grid()->FocusedData()->ID(), Product);
    };
    auto expectFavourite = [&](bool Favourite) {
        EXPECT_EQ(frame->aAddToFavorite->isEnabled(), !Favourite);
        EXPECT_EQ(frame->aDelFromFavorite->isEnabled(), Favourite);
    };
    expectFavourite(false);
    focus(favourite);
    expectFavourite(true);
    focus(plain);
    expectFavourite(false);

    // Another list (or an import) changes the favourites while the row stays focused: the context menu shows the
    // new state.
    AddFavorite(plain);
    emit frame->ProductsPopupMenu->aboutToShow();
    expectFavourite(true);
    DeleteFavorite(plain);
    frame->ClearAllFilters();
    expectFavourite(false);

    // A reload of the same list asks again.
    frame->Notify(fmPricesChanged, nullptr);
    ASSERT_TRUE(Loaded(*frame));
    focus(favourite);
    expectFavourite(true);
}

TEST_F(FrameProductsTest, KeptRowsComeBackWithoutReadingUnlessTheStockColumnChanged)
{
    SetCatalogConst(TCatalogConst::KeepLoadedRows, "1");
    const auto [a, b] = TwoLeaves();
    auto frame = MakeFrame();
    Show(*frame, a);
    ASSERT_TRUE(Loaded(*frame));
    const TVTGridDataClass *first = frame->Grid()->NodeData(0);
    Show(*frame, b);
    ASSERT_TRUE(Loaded(*frame));
    EXPECT_TRUE(Tree.FindNodeById(a)->Row()->KeptRows().OwnsRows());

    Show(*frame, a);
    EXPECT_FALSE(frame->Grid()->Loading()); // shown at once
    EXPECT_EQ(frame->Grid()->NodeData(0), first);
    EXPECT_EQ(Ids(*frame), DemoProductsIn(a));

    Show(*frame, b);
    ASSERT_TRUE(Loaded(*frame));
    AppConst->SetStockField("fstate2");
    Show(*frame, a);
    ASSERT_TRUE(Loaded(*frame));
    EXPECT_EQ(Ids(*frame), DemoProductsIn(a));
    AppConst->SetStockField("fstate");

    // The tree rebuilt after a catalog installation frees its rows: the frame does not touch the freed row.
    Tree.Clear();
    Show(*frame, b, -1);
    ASSERT_TRUE(Loaded(*frame));
}

// The node of a product in the frame's grid, -1 when it is not listed.
int NodeOf(TVTGrid &Grid, int ProductId)
{
    for (int node = 0; node < Grid.GetRecordCount(); ++node)
        if (Grid.NodeData(node)->ID() == ProductId)
            return node;
    return -1;
}

TEST_F(FrameProductsTest, RowsInTheCartAreGreenAndProductsWithoutStockGrey)
{
    // A leaf with a product out of stock and one in stock.
    int leaf = -1, empty = -1, stocked = -1;
    for (const TDemoCategory &category : DemoCategories()) {
        empty = stocked = -1;
        for (int id : DemoProductsIn(category.Id))
            (MakeDemoProduct(id).State == 0 ? empty : stocked) = id;
        if (empty > 0 && stocked > 0) {
            leaf = category.Id;
            break;
        }
    }
    ASSERT_GT(leaf, 0);
    int cartId = 0, orderId = 0;
    NewCart("Корзина", "fstate", 0, cartId, orderId);
    AddProductToCart(false, stocked, orderId, "", "", "", "", "", "", 0, "", 1, 10, 10, 2, 1);
    AppConst->SetCurrentCart(orderId);
    auto frame = MakeFrame();
    Show(*frame, leaf, stocked);
    ASSERT_TRUE(Loaded(*frame));
    TVTGrid &grid = *frame->Grid();

    // What the frame's painting hooks make of a cell of a product: its fill and its text colour.
    auto paint = [&](int ProductId) {
        const int node = NodeOf(grid, ProductId);
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(Qt::black);
        grid.OnBeforeDataPaint(grid, node, grid.NodeData(node), 0, painter, image.rect());
        grid.OnPainTextData(grid, node, grid.NodeData(node), 0, painter);
        const QColor pen = painter.pen().color();
        painter.end();
        return std::pair{image.pixelColor(4, 4), pen};
    };
    const QColor white(Qt::white), black(Qt::black);
    struct {
        int Product;
        bool Grey;
        QColor Fill, Text;
    } const cases[] = {
        {stocked, true, TfFrameProducts::InCartColor, black},
        {empty, true, white, TfFrameProducts::OutOfStockTextColor},
        {empty, false, white, black},
    };
    for (const auto &c : cases) {
        SetCatalogConst(TCatalogConst::GreyOutOfStock, c.Grey ? "1" : "0");
        const auto [fill, text] = paint(c.Product);
        EXPECT_EQ(fill, c.Fill) << c.Product << " grey " << c.Grey;
        EXPECT_EQ(text, c.Text) << c.Product << " grey " << c.Grey;
    }
    // Taken out of the cart, the row loses its colour.
    AppConst->SetCurrentCart(orderId - 1);
    frame->Notify(fmCartSwitched, nullptr);
    EXPECT_EQ(paint(stocked).first, white);
}

TEST_F(FrameProductsTest, ValueFilterWindowOpensFromTheColumnsFieldAndFiltersTheList)
{
    AppConst->SetSearchMode(1); // the general list holds every product
    auto frame = MakeFrame();
    frame->show();
    Show(*frame, ciGeneralList);
    ASSERT_TRUE(Loaded(*frame));
    TVTGrid &grid = *frame->Grid();
    int cartId = 0, orderId = 0; // two rows in the cart, green in the picture
    NewCart("Корзина", "fstate", 0, cartId, orderId);
    for (int row : {2, 3})
        AddProductToCart(false, grid.NodeData(grid.NodeOfRow(row))->ID(), orderId, "", "", "", "", "", "", 0, "", 1, 10,
                         10, 1, 1);
    AppConst->SetCurrentCart(orderId);
    frame->Notify(fmCartSwitched, nullptr);
    const int all = grid.GetRecordCount();
    const int column = grid.GridColumnIndexByField("fmanufacturer");
    ASSERT_GE(column, 0);
    TEditButtonEx *field = frame->ColumnFilterField(column);
    TSpeedButtonEx *button = frame->ColumnFilterButton(column);
    ASSERT_TRUE(field && button);
    EXPECT_EQ(button->toolTip(), "Фильтр по значению");
    EXPECT_FALSE(field->DirectInput());
    EXPECT_TRUE(frame->ColumnFilterField(grid.GridColumnIndexByField("fnumber"))->DirectInput());

    // The products of each manufacturer, from the generator's own records.
    QMap<QString, QList<int>> byMaker;
    for (int id = 1; id <= all; ++id)
        byMaker[DemoManufacturers().at(MakeDemoProduct(id).ManufacturerId - 1)] << id;
    ASSERT_GE(byMaker.size(), 2);
    const QString maker = byMaker.firstKey();

    button->Click();
    auto *window = qobject_cast<TCheckedFilterWindow *>(grid.GridColumnByIndex(column)->FilterWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    QMap<QString, int> counts;
    for (int value = 0; value < window->Values().Count(); ++value)
        counts[window->Values().Values()[std::size_t(value)].Text] = window->VisibleRowCount(value);
    for (auto it = byMaker.cbegin(); it != byMaker.cend(); ++it)
        EXPECT_EQ(counts.value(it.key()), it.value().size()) << it.key().toStdString();
    QCoreApplication::processEvents(); // the search bar made at the first load shows itself
    SaveScreenshotWithPopup(*frame, *window, "frameproducts_valuefilter");

    // One maker ticked and OK: only its products stay; the field shows it, coloured, and the footer counts.
    window->aUncheckAllExecute();
    window->Values().SelectText(maker);
    window->aOKExecute();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(Ids(*frame), byMaker.value(maker));
    EXPECT_EQ(field->Text(), maker);
    EXPECT_EQ(field->Color(), TfFrameProducts::FoundColor);
    EXPECT_TRUE(frame->pFilterResult->Caption().contains(
        QString("Отфильтровано: %1 из %2 товаров.").arg(byMaker.value(maker).size()).arg(all)));
    // Enter in the field keeps the chosen values (the field's text is no filter text).
    emit field->Edit()->returnPressed();
    EXPECT_EQ(Ids(*frame), byMaker.value(maker));
    // Opened again, it is the same window with the same choice.
    button->Click();
    EXPECT_EQ(grid.GridColumnByIndex(column)->FilterWindow(), window);
    window->aCloseExecute();
    EXPECT_EQ(Ids(*frame), byMaker.value(maker));

    // The field's button frees the window and shows every row.
    field->ButtonClick();
    EXPECT_EQ(grid.GridColumnByIndex(column)->FilterWindow(), nullptr);
    EXPECT_EQ(grid.VisibleCount(), all);
    EXPECT_TRUE(field->Text().isEmpty());
    EXPECT_FALSE(frame->pFooter->isVisibleTo(frame.get()));

    // "Фильтр по значению" on a cell of the column selects its value in a new window.
    const int node = NodeOf(grid, byMaker.value(maker).first());
    grid.setCurrentIndex(grid.model()->index(grid.RowOfNode(node), column));
    ASSERT_TRUE(frame->aFilterColumn->isEnabled());
    frame->aFilterColumn->trigger();
    EXPECT_EQ(Ids(*frame), byMaker.value(maker));
    EXPECT_EQ(field->Text(), maker);
    EXPECT_TRUE(frame->pFooter->isVisibleTo(frame.get()));

    // A column of listed values is filtered through its window only, not by a cell's value.
    const int colour = grid.GridColumnIndexByField("fattr_color");
    ASSERT_GE(colour, 0);
    grid.setCurrentIndex(grid.model()->index(0, colour));
    EXPECT_FALSE(frame->aFilterColumn->isEnabled());

    // Clearing all filters empties the field and frees the window.
    frame->aFilterClear->trigger();
    EXPECT_EQ(grid.VisibleCount(), all);
    EXPECT_TRUE(field->Text().isEmpty());
    EXPECT_EQ(grid.GridColumnByIndex(column)->FilterWindow(), nullptr);
}

TEST_F(FrameProductsTest, ColumnSetupOpensTheGridsColumnsWindowAndTheFieldsFollowItsChoice)
{
    AppConst->SetSearchMode(1);
    auto frame = MakeFrame();
    Show(*frame, ciGeneralList);
    ASSERT_TRUE(Loaded(*frame));
    const int column = frame->Grid()->GridColumnIndexByField("fmanufacturer");
    ASSERT_GE(column, 0);
    QWidget *field = frame->ColumnFilterField(column)->parentWidget();
    ASSERT_GT(field->width(), 1);

    // The columns window of the product grid hides the column; its filter field goes with it.
    TModalAnswer answer;
    bool shown = false;
    answer.OnWindow = [&](QWidget *Window) {
        auto *setup = qobject_cast<TfVTGridColumnsSetup *>(Window);
        if (setup && setup->Grid() == frame->Grid()) {
            shown = true;
            for (int row = 0; row < setup->sgGrid->rowCount(); ++row)
                if (setup->sgGrid->item(row, TfVTGridColumnsSetup::ColIndex)->text().toInt() == column) {
                    setup->SelectCell(row, TfVTGridColumnsSetup::ColVisible);
                    setup->ChooseVisible(1);
                }
        }
        Window->close();
    };
    ASSERT_TRUE(frame->aColumnsSetup->isEnabled());
    frame->aColumnsSetup->trigger();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(frame->Grid()->GridColumnByIndex(column)->Visible());
    EXPECT_LE(field->width(), 1);
}

TEST_F(FrameProductsTest, RelatedFramesShowTheRelatedProductsOfTheirModule)
{
    auto frame = MakeFrame(1);
    EXPECT_EQ(frame->objectName(), "FRAME_PRODUCTS_RELATED1");
    EXPECT_EQ(frame->Grid()->objectName(), "products_related1");
    EXPECT_EQ(frame->Title(), "Похожие товары");
    EXPECT_FALSE(frame->pTopFilterSimple->isVisibleTo(frame.get()));
    EXPECT_FALSE(frame->pTopFilter->isVisibleTo(frame.get()));
    EXPECT_TRUE(frame->pHeaderTitle->isVisibleTo(frame.get()));
    EXPECT_EQ(TfFrameProducts::GetRelatedTitle(4), "Сопутсвующие товары 5");

    // Product 1 has similar products (module 1) in the same leaf, every leafCount-th product after it.
    frame->ShowRelated(1);
    ASSERT_TRUE(Loaded(*frame));
    QList<int> expected;
    for (int r = 1; r <= 2 + 1 % 3; ++r)
        if (1 + r * DemoLeafCount() <= TDemoCatalogOptions::Small().Products)
            expected << 1 + r * DemoLeafCount();
    EXPECT_EQ(Ids(*frame), expected);
    SaveScreenshot(*frame, "frameproducts_related");
    frame->ShowRelated(-1);
    EXPECT_EQ(frame->Grid()->GetRecordCount(), 0);
}

} // namespace
