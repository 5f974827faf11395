// Tests of the stock selection frame on the demo catalog: the name of the current stock among the customer's stocks,
// the first stock made current when the current one is not the customer's, the stock menu, a change of stock told to
// the owner, and the notice instead of the menu while the cart holds lines.
#include "app/frames/uframestockselection.h"
#include "controls/uSpeedButtonEx.h"
#include "controls/uVTGrid.h"
#include "core/uAttrSetup.h"
#include "core/uCustomer.h"
#include "core/uNativeSQL.h"
#include "support/catalog_fixture.h"
#include "support/modal_answer.h"
#include "support/screenshot.h"

#include <QLabel>
#include <QMenu>

namespace
{

// Names of the demo catalog's stock columns.
const QString Moscow = QStringLiteral("Склад Москва");              // fstate
const QString Petersburg = QStringLiteral("Склад Санкт-Петербург"); // fstate2
const QString Yekaterinburg = QStringLiteral("Склад Екатеринбург"); // fstate3

class FrameStockSelection : public TCatalogTest
{
protected:
    void SetUp() override
    {
        TCatalogTest::SetUp();
        FreeAttrSetupList();
        FreeCustomer();
        Frame = CreateFrameStockSelection(nullptr, [this](TfFrameBase *, int Code, QObject *) { Codes << Code; });
        Frame->resize(TfFrameStockSelection::DesignWidth, TfFrameStockSelection::DesignHeight);
    }
    void TearDown() override
    {
        delete Frame;
        FreeCustomer();
        FreeAttrSetupList();
    }
    void Given(const QStringList &Stocks, const QString &Current)
    {
        GetCustomer()->SetStateTypes(Stocks);
        AppConst->SetStockField(Current);
    }
    QStringList MenuItems()
    {
        Frame->StockSelectionPopupMenuPopup();
        QStringList Items;
        for (QAction *Item : Frame->StockSelectionPopupMenu->actions())
            Items << Item->text() + (Item->isChecked() ? QStringLiteral(" *") : QString());
        return Items;
    }

    TfFrameStockSelection *Frame = nullptr;
    QList<int> Codes;
};

TEST_F(FrameStockSelection, RefreshNamesTheCurrentStockOrMakesTheCustomersFirstOneCurrent)
{
    struct TCase {
        QStringList Stocks;
        QString Current;
        QString Label; // "-": the label keeps its text
        QString StockAfter;
    };
    const TCase Cases[] = {
        {{"fstate", "fstate2"}, "FSTATE2", Petersburg, "FSTATE2"},
        // A column the catalog does not define is passed over.
        {{"fnostock", "fstate2"}, "fstate2", Petersburg, "fstate2"},
        // The current stock is not the customer's: the first one becomes current, in the catalog's spelling.
        {{"FSTATE", "fstate2"}, "fstate3", Moscow, "fstate"},
        // ... unless the catalog does not define the first one: the title names the current stock, as without a
        // stock of the customer's (a dealer who has not chosen a customer yet).
        {{"fnostock", "fstate2"}, "fstate3", Yekaterinburg, "fstate3"},
        {{}, "fstate3", Yekaterinburg, "fstate3"},
        {{}, "fnostock", "-", "fnostock"},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE((Case.Stocks.join(",") + " / " + Case.Current).toStdString());
        Frame->SelectStockText->setText("-");
        Given(Case.Stocks, Case.Current);
        Frame->Notify(fmPricesChanged, nullptr);
        EXPECT_EQ(Frame->SelectStockText->text(), Case.Label);
        EXPECT_EQ(AppConst->StockField(), Case.StockAfter);
    }
    // Other messages do nothing, and the refresh itself tells nobody.
    Given({"fstate"}, "fstate3");
    Frame->Notify(fmCartChanged, nullptr);
    EXPECT_EQ(AppConst->StockField(), "fstate3");
    EXPECT_TRUE(Codes.isEmpty());
}

TEST_F(FrameStockSelection, TheButtonShowsOnlyWhileProductsOutOfStockAreHidden)
{
    Given({"fstate", "fstate2"}, "fstate");
    Frame->Refresh();
    EXPECT_FALSE(Frame->Button->isVisibleTo(Frame));
    SetCatalogConst(TCatalogConst::HideOutOfStock, "1");
    Frame->Refresh();
    EXPECT_TRUE(Frame->Button->isVisibleTo(Frame));
    Frame->show();
    SaveScreenshot(*Frame, "framestockselection");
    EXPECT_EQ(Frame->Button->width(), TfFrameStockSelection::ButtonWidth);
    EXPECT_EQ(Frame->Button->geometry().right(), Frame->contentsRect().right());
}

TEST_F(FrameStockSelection, TheMenuOffersTheCustomersDefinedStocksAndAPickChangesTheStock)
{
    Given({"fstate", "fnostock", "fstate2"}, "FSTATE2");
    EXPECT_EQ(MenuItems(), QStringList({Moscow, Petersburg + " *"}));

    // The current stock again: nothing happens.
    Frame->StockSelectionPopupMenu->actions().at(1)->trigger();
    EXPECT_TRUE(Codes.isEmpty());
    EXPECT_EQ(AppConst->StockField(), "FSTATE2");

    Frame->StockSelectionPopupMenu->actions().at(0)->trigger();
    EXPECT_EQ(AppConst->StockField(), "fstate");
    EXPECT_EQ(Frame->SelectStockText->text(), Moscow);
    EXPECT_EQ(Codes, QList<int>({fmPricesChanged}));
    EXPECT_EQ(MenuItems(), QStringList({Moscow + " *", Petersburg}));

    Given({}, "fstate");
    EXPECT_TRUE(MenuItems().isEmpty());
}

TEST_F(FrameStockSelection, ACartWithLinesBlocksTheChangeWithANotice)
{
    Given({"fstate", "fstate2"}, "fstate");
    TfFrameBase Cart;
    auto *Grid = new TVTGrid(&Cart);
    Grid->setObjectName("cart");
    Grid->AddFieldDef("_id", NativeFieldType::Integer, 0, true);
    Frame->SetCartFrame(&Cart);
    Frame->show();

    // An empty cart: the menu opens below the button.
    Frame->ButtonClick();
    EXPECT_TRUE(WaitFor([&] { return Frame->StockSelectionPopupMenu->isVisible(); }));
    EXPECT_EQ(Frame->StockSelectionPopupMenu->actions().size(), 2);
    Frame->StockSelectionPopupMenu->hide();

    Grid->NewRecord(1);
    ASSERT_EQ(Grid->GetRecordCount(), 1);
    TModalAnswer Answers;
    Frame->StockSelectionPopupMenu->clear();
    Frame->ButtonClick();
    ASSERT_EQ(Answers.Messages.size(), 1);
    EXPECT_TRUE(Answers.Messages[0].startsWith("Вы <font color=\"clred\"><b>не можете</b></font> в данный момент"));
    EXPECT_FALSE(Frame->StockSelectionPopupMenu->isVisible());
    EXPECT_TRUE(Frame->StockSelectionPopupMenu->actions().isEmpty());
    EXPECT_EQ(AppConst->StockField(), "fstate");
}

} // namespace
