// The stock selection frame (see uframestockselection.h).
#include "app/frames/uframestockselection.h"

#include "controls/uAlignHost.h"
#include "controls/uImageList.h"
#include "controls/uSpeedButtonEx.h"
#include "controls/uVTGrid.h"
#include "controls/udialoghtml.h"
#include "core/uAttrSetup.h"
#include "core/uConst.h"
#include "core/uCustomer.h"
#include "core/uResourceStrings.h"

#include <QLabel>
#include <QMenu>

namespace
{

const TResourceString sCartNotEmpty(
    "uframestockselection.scartnotempty",
    "Вы <font color=\"clred\"><b>не можете</b></font> в данный момент <b>сменить склад</b>, так как в корзине уже есть "
    "позиции заказанные с текущего склада.<br><br>Если вам необходимо <b>сменить склад</b> - очистите корзину "
    "заказа.<br><br>Если вы желаете <b>сделать заказ с нескольких складов</b>, вам необходимо сначала сформировать "
    "заказ с одного склада, потом <br>выбрать другой склад и сформировать новый заказ.");

} // namespace

namespace
{

// Stock columns are compared without regard to case throughout this frame, so the customer's
// spelling of a column may differ from the one in the attribute definitions.
bool SameColumn(const QString &A, const QString &B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

} // namespace

// The button is aligned to the right and the label to the client area, so the label takes the
// width the button leaves. The label shows plain text, so a stock name containing markup
// characters appears as written.
TfFrameStockSelection::TfFrameStockSelection(QWidget *Parent) : TfFrameBase(Parent)
{
    setObjectName(QStringLiteral("fFrameStockSelection"));
    resize(DesignWidth, DesignHeight);
    Button = new TSpeedButtonEx(this);
    Button->setObjectName(QStringLiteral("SpeedButton1"));
    Button->SetFlat(true);
    Button->resize(ButtonWidth, DesignHeight);
    SetAlign(Button, TAlign::Right);
    SelectStockText = new QLabel(this);
    SelectStockText->setObjectName(QStringLiteral("SelectStockText"));
    SelectStockText->setAlignment(Qt::AlignCenter);
    SelectStockText->setTextFormat(Qt::PlainText);
    SetAlign(SelectStockText, TAlign::Client);
    StockSelectionPopupMenu = new QMenu(this);
    StockSelectionPopupMenu->setObjectName(QStringLiteral("StockSelectionPopupMenu"));
    connect(Button, &TSpeedButtonEx::clicked, this, &TfFrameStockSelection::ButtonClick);
    SetMargin(FrameMargin);
    // Set on the frame rather than on the label; Qt passes a parent's font on to children that
    // have none of their own.
    QFont Bold = font();
    Bold.setBold(true);
    setFont(Bold);
}

void TfFrameStockSelection::SetImages(TImageList *Toolbar16)
{
    Button->SetGlyph(Toolbar16 ? Toolbar16->Pixmap(ButtonIcon) : QPixmap());
}

// SelectStock sends this same code, so the frame may receive its own message. That can't loop,
// because Refresh never sends an event.
void TfFrameStockSelection::Notify(int Code, QObject *Data)
{
    Q_UNUSED(Data);
    if (Code == fmPricesChanged)
        Refresh();
}

QStringList TfFrameStockSelection::CustomerStocks()
{
    const TCustomer *Customer = GetCustomer();
    return Customer ? Customer->StateTypes() : QStringList();
}

// Tries three sources for the title in turn: the current stock among the customer's, the
// customer's first stock, then the current column's own definition. For example, with the
// customer's stocks S1 and S2 and the current field s2, the loop stops at S2; with the current
// field S9 it finds nothing and S1 becomes current. If all three fail, the old text stays.
void TfFrameStockSelection::Refresh()
{
    Button->setVisible(AppConst->HideOutOfStock());
    const QStringList Stocks = CustomerStocks();
    // Holding the shared list for the whole method keeps the item pointers valid even if the
    // global list is replaced meanwhile.
    const std::shared_ptr<TAttrSetupList> Attributes = AttrSetupList();
    for (const QString &Column : Stocks) {
        const TAttrSetupItem *Item = Attributes->FindByFieldName(Column);
        if (Item && SameColumn(Item->FieldName, AppConst->StockField())) {
            SelectStockText->setText(Item->Name);
            return;
        }
    }
    // The current stock is none of the customer's: the first one becomes current, without telling anyone.
    if (const TAttrSetupItem *First = Stocks.isEmpty() ? nullptr : Attributes->FindByFieldName(Stocks.first())) {
        // Takes the spelling from the definition. Only the first stock is tried here; if the
        // catalog doesn't define it, the others aren't considered.
        AppConst->SetStockField(First->FieldName);
        SelectStockText->setText(First->Name);
        return;
    }
    // The customer names no stock of the catalog's (a dealer before choosing a customer): the list shows the current
    // stock column, and the title names it.
    if (const TAttrSetupItem *Current = Attributes->FindByFieldName(AppConst->StockField()))
        SelectStockText->setText(Current->Name);
}

// Finds the cart grid by name at any depth inside the cart frame. Without a cart frame, or once it
// has been destroyed, the answer is false and the stock can be changed.
bool TfFrameStockSelection::CartHasLines() const
{
    const TVTGrid *Grid = FCartFrame ? FCartFrame->findChild<TVTGrid *>(QStringLiteral("cart")) : nullptr;
    return Grid && Grid->GetRecordCount() > 0;
}

// The cart is checked at each click, since lines may have come or gone since the last one. The
// menu is filled before it pops up, so it reflects the present customer and stock.
void TfFrameStockSelection::ButtonClick()
{
    if (CartHasLines()) {
        MsgInformation(sCartNotEmpty);
        return;
    }
    StockSelectionPopupMenuPopup();
    StockSelectionPopupMenu->popup(Button->mapToGlobal(QPoint(0, Button->height())));
}

// Clearing the menu deletes the actions it owns and their connections with them, so repeated
// openings don't pile up handlers. Rebuilding also restores the check mark: choosing the current
// stock again unchecks its item, and the next opening checks it anew.
void TfFrameStockSelection::StockSelectionPopupMenuPopup()
{
    StockSelectionPopupMenu->clear();
    const std::shared_ptr<TAttrSetupList> Attributes = AttrSetupList();
    for (const QString &Column : CustomerStocks()) {
        const TAttrSetupItem *Item = Attributes->FindByFieldName(Column);
        if (!Item)
            continue;
        QAction *Action = StockSelectionPopupMenu->addAction(Item->Name);
        Action->setCheckable(true);
        Action->setChecked(SameColumn(Column, AppConst->StockField()));
        Action->setData(Column);
        const QString Caption = Item->Name;
        // Column and Caption are captured as copies because the handler runs after this method has
        // let go of the attribute list.
        connect(Action, &QAction::triggered, this, [this, Column, Caption] { SelectStock(Column, Caption); });
    }
}

// The new column is stored before the event goes out, so that whoever handles the event already
// reads the new stock. Choosing the current stock returns early and spares the lists a needless
// refresh.
void TfFrameStockSelection::SelectStock(const QString &Column, const QString &Caption)
{
    if (SameColumn(Column, AppConst->StockField()))
        return;
    AppConst->SetStockField(Column);
    SelectStockText->setText(Caption);
    DoFrameEvent(fmPricesChanged);
}

TfFrameStockSelection *CreateFrameStockSelection(QWidget *Parent, TFrameEvent OnFrameEvent)
{
    auto *Frame = new TfFrameStockSelection(Parent);
    Frame->SetOnFrameEvent(std::move(OnFrameEvent));
    return Frame;
}
