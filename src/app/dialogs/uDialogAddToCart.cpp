// The add-to-cart dialog: quantity and packs, price and amount on the money rule, the line written on OK.
#include "app/dialogs/uDialogAddToCart.h"

#include "app/dialogs/uOrderImages.h"
#include "controls/htmlmarkup.h"
#include "controls/qtplaintext.h"
#include "controls/uVTGrid.h"
#include "controls/usHtmlLabel.h"
#include "core/uCalcPrice.h"
#include "core/uCartPack.h"
#include "core/uCatalogHelpers.h"
#include "core/uConst.h"
#include "core/uOrdersData.h"
#include "core/uResourceStrings.h"
#include "extensions/uIFF.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace
{

// Lets the user choose the quantity, packs and options of one product, prices the choice and
// writes it to the order on OK. ShowAddToCart fills the dialog through setters, calls Prepare once
// and then runs it. Changes in the quantity, pack count and option boxes lead to SetQuantity or
// Recalc, which set FAmount, and on through UpdateAmountLabels to UpdateActions, which decides
// whether OK is allowed. An FAmount of -1 means that the quantity doesn't fit the packs, and
// FFraction holds a fractional quantity until something replaces it with a whole one.
const TResourceString sTitle("udialogaddtocart.stitle", "Добавить в корзину");
const TResourceString sPack("udialogaddtocart.spack", "Упаковка");
const TResourceString sPackCount("udialogaddtocart.spackcount", "Кол-во упаковок");
const TResourceString sQuantity("udialogaddtocart.squantity", "Количество");
const TResourceString sPrice("udialogaddtocart.sprice", "Цена");
const TResourceString sTotal("udialogaddtocart.stotal", "Сумма");
const TResourceString sPackError("udialogaddtocart.spackerror",
                                 "<p align=\"left\"><IMG src=\"idx:%1\" align=\"middle\"></img><font size=\"9px\"> "
                                 "Количество должно быть кратно количеству в упаковке!</font></p>");
const TResourceString sOK("udialogaddtocart.sok", "ОК");
const TResourceString sCancel("udialogaddtocart.scancel", "Отмена");
const TResourceString sselectedoptions("udialogaddtocart.sselectedoptions", "Выбранные опции:");
const TResourceString sWholeOnly("udialogaddtocart.swholeonly", "Только целые числа");

constexpr int RowHeight = 32;
constexpr int LabelWidth = 130;
constexpr int SwatchWidth = 14;

// The panel gets a horizontal layout at once; RowLabel and ValueLabel add to it through layout(),
// so they need a panel that already has one.
QWidget *Row(QWidget *Parent, const QString &Name, QVBoxLayout *Into)
{
    auto *Panel = new QWidget(Parent);
    Panel->setObjectName(Name);
    Panel->setFixedHeight(RowHeight);
    auto *Layout = new QHBoxLayout(Panel);
    Layout->setContentsMargins(10, 2, 10, 2);
    Into->addWidget(Panel);
    return Panel;
}

QLabel *RowLabel(QWidget *Row, const QString &Name, const QString &Text, bool Bold = false)
{
    auto *Label = new QLabel(Text, Row);
    Label->setObjectName(Name);
    Label->setFixedWidth(LabelWidth);
    Label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (Bold) {
        QFont Font = Label->font();
        Font.setBold(true);
        Label->setFont(Font);
    }
    Row->layout()->addWidget(Label);
    return Label;
}

QLabel *ValueLabel(QWidget *Row, const QString &Name)
{
    auto *Label = new QLabel(Row);
    Label->setObjectName(Name);
    QFont Font = Label->font();
    Font.setBold(true);
    Label->setFont(Font);
    Row->layout()->addWidget(Label);
    return Label;
}

QString MoneyLabel(TMoney Value)
{
    return MoneyText(Value) + QLatin1Char(' ') + AppConst->CurrencySymbol().trimmed();
}

} // namespace

TOptionsComboBox::TOptionsComboBox(QWidget *Parent) : QComboBox(Parent)
{
    setIconSize(QSize(SwatchWidth, SwatchWidth));
}

// Refills the box and selects the value whose id is KeepId; an id that isn't in the list, such as
// -1, leaves nothing chosen. Signals are blocked because OptionsBoxSelect refills the other boxes
// through this method and would otherwise be entered again.
void TOptionsComboBox::SetValues(const std::vector<TOptionsEditValue> &Values, int KeepId)
{
    const QSignalBlocker Block(this);
    clear();
    // Kept in the same order as the items, since Chosen uses the item's index to find its value
    // here.
    FValues = Values;
    int Keep = -1;
    for (int I = 0; I < int(FValues.size()); ++I) {
        const TOptionsEditValue &Value = FValues[I];
        if (FColorMode && !Value.Color.isEmpty()) {
            QPixmap Swatch(SwatchWidth, SwatchWidth);
            // A colour that isn't written with a leading # gets a white swatch.
            Swatch.fill(Value.Color.startsWith(QLatin1Char('#')) ? QColor(Value.Color) : QColor(Qt::white));
            addItem(QIcon(Swatch), Value.Name);
        } else {
            addItem(Value.Name);
        }
        if (Value.Id == KeepId)
            Keep = I;
    }
    // Needed even when Keep is -1: a combo box selects the first item added to it by itself, and
    // that must not count as a choice.
    setCurrentIndex(Keep);
}

// The pointer leads into FValues, so the next SetValues on this box makes it invalid. Null means
// nothing is chosen.
const TOptionsEditValue *TOptionsComboBox::Chosen() const
{
    const int Index = currentIndex();
    return Index >= 0 && Index < int(FValues.size()) ? &FValues[Index] : nullptr;
}

TfDialogAddToCart::TfDialogAddToCart(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("fDialogAddToCart"));
    setWindowTitle(sTitle.Text());
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);

    pHeader = new QWidget(this);
    pHeader->setObjectName(QStringLiteral("pHeader"));
    auto *HeaderLayout = new QVBoxLayout(pHeader);
    HeaderLayout->setContentsMargins(9, 9, 9, 9);
    Heading = new TsHtmlLabel(pHeader);
    Heading->setObjectName(QStringLiteral("Heading"));
    Heading->SetWordWrap(true);
    Heading->SetImages(OrderImages16());
    HeaderLayout->addWidget(Heading);
    Layout->addWidget(pHeader);

    pPack = Row(this, QStringLiteral("pPack"), Layout);
    lQuantity1 = RowLabel(pPack, QStringLiteral("lQuantity1"), sPack.Text(), true);
    cbPack = new QComboBox(pPack);
    cbPack->setObjectName(QStringLiteral("cbPack"));
    pPack->layout()->addWidget(cbPack);
    lQuantity2 = new QLabel(sPackCount.Text(), pPack);
    lQuantity2->setObjectName(QStringLiteral("lQuantity2"));
    pPack->layout()->addWidget(lQuantity2);
    ePackQuantity = new TQuantitySpinBox(pPack);
    ePackQuantity->setObjectName(QStringLiteral("ePackQuantity"));
    ePackQuantity->setRange(0, 2147483647);
    pPack->layout()->addWidget(ePackQuantity);
    pPack->hide();

    pQuantity = Row(this, QStringLiteral("pQuantity"), Layout);
    lQuantity = RowLabel(pQuantity, QStringLiteral("lQuantity"), sQuantity.Text());
    eQuantity = new TQuantitySpinBox(pQuantity);
    eQuantity->setObjectName(QStringLiteral("eQuantity"));
    eQuantity->setRange(0, 2147483647);
    eQuantity->setFixedWidth(150);
    // The filter handles Enter in an emptied quantity box; see eventFilter.
    eQuantity->installEventFilter(this);
    pQuantity->layout()->addWidget(eQuantity);
    lQuantityHint = new QLabel(sWholeOnly.Text(), pQuantity);
    lQuantityHint->setObjectName(QStringLiteral("lQuantityHint"));
    lQuantityHint->setWordWrap(true);
    lQuantityHint->setStyleSheet(QStringLiteral("color: #c00000;"));
    static_cast<QHBoxLayout *>(pQuantity->layout())->addWidget(lQuantityHint, 1);
    lQuantityHint->hide();

    pOptions = new QWidget(this);
    pOptions->setObjectName(QStringLiteral("pOptions"));
    auto *OptionsLayout = new QVBoxLayout(pOptions);
    OptionsLayout->setContentsMargins(0, 0, 0, 0);
    OptionsLayout->setSpacing(0);
    Layout->addWidget(pOptions);
    pOptions->hide();

    pPrice = Row(this, QStringLiteral("pPrice"), Layout);
    lPrice = RowLabel(pPrice, QStringLiteral("lPrice"), sPrice.Text());
    lPriceValue = ValueLabel(pPrice, QStringLiteral("lPriceValue"));

    pTotal = Row(this, QStringLiteral("pTotal"), Layout);
    lTotal = RowLabel(pTotal, QStringLiteral("lTotal"), sTotal.Text());
    lTotalValue = ValueLabel(pTotal, QStringLiteral("lTotalValue"));
    lPackError = new TsHtmlLabel(pTotal);
    lPackError->setObjectName(QStringLiteral("lPackError"));
    lPackError->SetImages(OrderImages16());
    lPackError->SetCaption(sPackError.Text().arg(OrderImage::PackError));
    pTotal->layout()->addWidget(lPackError);
    lPackError->hide();

    pFooter = new QWidget(this);
    pFooter->setObjectName(QStringLiteral("pFooter"));
    auto *FooterLayout = new QHBoxLayout(pFooter);
    FooterLayout->setContentsMargins(10, 8, 10, 10);
    FooterLayout->addStretch();
    bOK = new QPushButton(sOK.Text(), pFooter);
    bOK->setObjectName(QStringLiteral("bOK"));
    bOK->setDefault(true);
    bCancel = new QPushButton(sCancel.Text(), pFooter);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    FooterLayout->addWidget(bOK);
    FooterLayout->addWidget(bCancel);
    Layout->addWidget(pFooter);

    aOK = new QAction(sOK.Text(), this);
    aCancel = new QAction(sCancel.Text(), this);
    aCancel->setShortcut(Qt::Key_Escape);
    addAction(aCancel);
    // The buttons only trigger the actions, so a click and a shortcut take the same path, and OK
    // has a single guard.
    connect(bOK, &QPushButton::clicked, aOK, &QAction::trigger);
    connect(bCancel, &QPushButton::clicked, aCancel, &QAction::trigger);
    connect(aOK, &QAction::triggered, this, [this] {
        if (aOK->isEnabled())
            aOKExecute();
    });
    connect(aCancel, &QAction::triggered, this, &QDialog::reject);
    connect(cbPack, &QComboBox::currentIndexChanged, this, &TfDialogAddToCart::cbPackChange);
    connect(ePackQuantity, &QSpinBox::valueChanged, this, &TfDialogAddToCart::ePackQuantityChange);
    // A separator or a letter is refused, never read as a digit-group mark; the user is told why, and the advice
    // stays while the dialog is open, so that the digits typed after it are not taken for the number meant.
    for (TQuantitySpinBox *Box : {eQuantity, ePackQuantity})
        connect(Box, &TQuantitySpinBox::NotWhole, lQuantityHint, &QWidget::show);
    // A line's fraction gave way to a whole quantity (also to the whole value below it, which sends no change).
    connect(eQuantity, &TQuantitySpinBox::FractionDropped, this, [this] { SetQuantity(eQuantity->value()); });
    setFixedWidth(440);
}

void TfDialogAddToCart::SetOptions(int Id, const QString &Text)
{
    FOptionsId = Id;
    FOptionsText = Text;
}

// Changes only the price and its label. The amount stays as it was until Recalc or SetQuantity
// runs, which is why OptionsBoxSelect ends with Recalc.
void TfDialogAddToCart::SetPrice(double Value)
{
    FPrice = MoneyFromDouble(Value);
    lPriceValue->setText(MoneyLabel(FPrice));
}

void TfDialogAddToCart::SetAmount(double Value)
{
    // Any negative amount becomes -1, the mark for a quantity that doesn't fit the packs.
    FAmount = Value < 0 ? -1 : MoneyFromDouble(Value);
    UpdateAmountLabels();
}

void TfDialogAddToCart::UpdateAmountLabels()
{
    const bool Fits = FAmount >= 0;
    lPackError->setVisible(!Fits);
    lTotal->setVisible(Fits);
    lTotalValue->setVisible(Fits);
    if (Fits)
        lTotalValue->setText(MoneyLabel(FAmount));
    // Has to follow the label changes, because UpdateActions reads whether lPackError is hidden.
    UpdateActions();
}

// Takes a whole quantity and drops any fraction; use Recalc to price the current quantity again
// without losing it. When the value doesn't fit the packs, FQuantity keeps the last accepted
// number and only FAmount turns to -1, which disables OK.
void TfDialogAddToCart::SetQuantity(qint64 Value)
{
    FFraction.reset();
    if (!PacksShown() || QuantityFitsPacks(Value, FPacks)) {
        FQuantity = std::max<qint64>(Value, 0);
        // MoneyMul takes both factors on the money scale, so the whole quantity is scaled first. A
        // negative quantity has already become 0.
        FAmount = MoneyMul(FQuantity * MoneyScale, FPrice);
    } else {
        FAmount = -1;
    }
    UpdateAmountLabels();
}

void TfDialogAddToCart::SetLineQuantity(double Value)
{
    // Whole and out-of-range values take the ordinary path: 3.0 becomes 3, a negative becomes 0, a
    // huge one becomes MaxLineQuantity, and NaN or infinity becomes 0. Only a true fraction goes
    // on: 2.5 sets FFraction to 2.5 and FQuantity to 2, and at a price of 10 Recalc gives an
    // amount of 25.
    if (!std::isfinite(Value) || Value <= 0 || Value >= double(MaxLineQuantity) || Value == std::floor(Value)) {
        SetQuantity(std::isfinite(Value) ? qint64(std::clamp<double>(Value, 0, MaxLineQuantity)) : 0);
        return;
    }
    FFraction = Value;
    FQuantity = qint64(std::floor(Value));
    Recalc();
}

// Prices the current quantity again, after a new price for example. The fraction has its own
// branch because SetQuantity would clear it.
void TfDialogAddToCart::Recalc()
{
    if (!FFraction) {
        SetQuantity(FQuantity);
        return;
    }
    // A fraction is never a whole number of packs.
    FAmount = PacksShown() ? -1 : MoneyMul(MoneyFromDouble(*FFraction), FPrice);
    UpdateAmountLabels();
}

bool TfDialogAddToCart::PacksShown() const
{
    // isHidden is asked instead of isVisible because Prepare runs before the dialog is on screen,
    // when no child counts as visible yet.
    return pPack->isEnabled() && !pPack->isHidden();
}

QString TfDialogAddToCart::Focused(const QString &Field) const
{
    return FGrid ? FGrid->FocusedAsString(Field) : QString();
}

QString TfDialogAddToCart::HeadingText() const
{
    // The catalog's heading template over the focused product row; a template that fails shows the plain name.
    const TVTGridDataClass *Row = FGrid ? FGrid->FocusedData() : nullptr;
    if (Row) {
        try {
            return EvaluateTemplate(Row, AppConst->AddToCartCaptionTemplate(), FGrid, false, QString(), nullptr,
                                    nullptr);
        } catch (const std::exception &) {
        }
    }
    // The name is put into markup, so it is escaped.
    return QStringLiteral("<br><p align=\"center\"><font size=\"2\"><b>%1</b></font></p><br>")
        .arg(HTMLEscape(Focused(QStringLiteral("FNAME"))));
}

// Completes the dialog from the values set before it, and must run once: a second call would add
// the packs and option rows again. The order matters. Options may change the price and reset the
// quantity, the stock limit then cuts the quantity, and only after that is it put in the box and
// priced.
void TfDialogAddToCart::Prepare()
{
    Heading->SetCaption(HeadingText());
    const bool HasPackField = FGrid && FGrid->FieldIndexByName(QStringLiteral("FPACK")) >= 0;
    if (!HasPackField) {
        pPack->hide();
        pPack->setEnabled(false);
    } else {
        FPackText = Focused(QStringLiteral("FPACK"));
        FPacks = PackEntries(FPackText);
        if (PacksOffered(FPacks)) {
            // Filling the list must not run cbPackChange, which resets the pack count; the pack
            // size is set directly below instead.
            const QSignalBlocker Block(cbPack);
            cbPack->addItems(FPacks);
            cbPack->setCurrentIndex(0);
            FPackSize = PackSize(FPacks.first());
            pPack->setEnabled(true);
            pPack->show();
            // With a single pack size the count follows from the quantity: 12 pieces in packs of 6
            // show as 2. With several sizes the quantity alone doesn't tell which pack was used,
            // so the count is left alone. The blocked signal keeps the count from being written
            // back as a new quantity.
            if (FQuantity > 0 && FPacks.size() == 1) {
                const QSignalBlocker BlockCount(ePackQuantity);
                ePackQuantity->setValue(int(FQuantity / FPackSize));
            }
        } else {
            pPack->hide();
            pPack->setEnabled(false);
        }
        if (AppConst->PackFieldFirst() == 1)
            setTabOrder(ePackQuantity, eQuantity);
    }
    if (AppConst->ProductOptionsEnabled())
        PrepareOptions();
    if (AppConst->InStockOnly())
        eQuantity->setMaximum(int(std::clamp<double>(FState, 0, 2147483647)));
    {
        // A line above the stock limit (the stock fell since) is offered at the limit, and OK writes what is shown.
        if (FFraction && *FFraction > eQuantity->maximum())
            FFraction.reset();
        // With a limit of 7, a line of 12 becomes 7, and a line of 7.5 has lost its fraction above
        // and keeps the 7 already in FQuantity.
        FQuantity = std::min<qint64>(FQuantity, eQuantity->maximum());
        // Loading the line must not pass for a change by the user, which would go through
        // SetQuantity and clear FFraction.
        const QSignalBlocker Block(eQuantity);
        if (FFraction)
            eQuantity->SetFraction(*FFraction);
        else
            eQuantity->setValue(int(FQuantity));
    }
    // Connected only now, so the steps above can't reach eQuantityChange, while the starting
    // quantity set below does.
    connect(eQuantity, &QSpinBox::valueChanged, this, &TfDialogAddToCart::eQuantityChange, Qt::UniqueConnection);
    // An empty quantity starts at one pack or one piece. Setting the pack count runs
    // ePackQuantityChange, so one pack of 6 gives a quantity of 6, or less when the stock limit is
    // lower.
    if (AppConst->StartWithOnePack() == 1 && Quantity() == 0) {
        if (PacksShown())
            ePackQuantity->setValue(1);
        else
            eQuantity->setValue(1);
    }
    // Prices whatever quantity has resulted, replacing the amount given to SetAmount.
    Recalc();
    adjustSize();
}

// Does nothing for a product without options, which leaves pOptions hidden. A line that already
// has both an option id and its text shows the text read-only; otherwise the user gets boxes to
// choose from.
void TfDialogAddToCart::PrepareOptions()
{
    if (CountOptions(FProductId) <= 0)
        return;
    const bool CombinationMode = CountOptionValues(FProductId) > 0;
    if (FOptionsId > 0 && !FOptionsText.isEmpty())
        ShowChosenOptions();
    else
        BuildOptionBoxes(CombinationMode);
    pOptions->setVisible(pOptions->layout()->count() > 0);
}

// Field arrives without a parent and is owned by the new row from here on. It takes the width of
// the quantity box so that the fields line up.
QWidget *TfDialogAddToCart::OptionRow(const QString &Caption, QWidget *Field)
{
    auto *Panel = new QWidget(pOptions);
    Panel->setFixedHeight(RowHeight);
    auto *Layout = new QHBoxLayout(Panel);
    Layout->setContentsMargins(10, 2, 10, 2);
    // Option names are catalog texts.
    QLabel *Label = NewPlainLabel(Caption, Panel);
    Label->setFixedWidth(LabelWidth);
    Label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Layout->addWidget(Label);
    Field->setParent(Panel);
    Field->setFixedWidth(eQuantity->width());
    Layout->addWidget(Field);
    Layout->addStretch();
    pOptions->layout()->addWidget(Panel);
    return Panel;
}

void TfDialogAddToCart::ShowChosenOptions()
{
    eOptions = new QLineEdit;
    eOptions->setObjectName(QStringLiteral("eOptions"));
    eOptions->setReadOnly(true);
    eOptions->setText(FOptionsText);
    OptionRow(sselectedoptions.Text(), eOptions);
}

// Makes one box for each option type. In combination mode the order line takes the id of a whole
// combination, found in FRelated; otherwise it takes the id of the chosen value itself.
void TfDialogAddToCart::BuildOptionBoxes(bool CombinationMode)
{
    TProductOptions Options = LoadProductOptions(FProductId, CombinationMode);
    FRelated = std::move(Options.Related);
    for (TOptionsType &Type : Options.Types) {
        auto *Box = new TOptionsComboBox;
        Box->setObjectName(QStringLiteral("Options%1").arg(Type.TypeId));
        Box->SetColorMode(Type.ColorMode);
        bool Preset = false;
        if (!CombinationMode) {
            // Here FOptionsId is the id of a value, so it can select the line's option. In
            // combination mode it stands for a combination and would match no value reliably,
            // hence the -1 below.
            Box->SetValues(Type.Values, FOptionsId);
            Preset = Box->Chosen() != nullptr;
        } else {
            Box->SetValues(Type.Values, -1);
        }
        // Only a line that already has its option keeps it; otherwise the user chooses.
        Box->setEnabled(!Preset);
        OptionRow(Type.Name, Box);
        // Type is moved away here, so its name and values must be used before this line. The full
        // list of values stays with the box's entry, and OptionsBoxSelect narrows the choices from
        // it.
        FOptionBoxes.push_back({std::move(Type), Box});
        connect(Box, &QComboBox::currentIndexChanged, this, [this, Box] { OptionsBoxSelect(Box); });
    }
    // With any option box present, UpdateActions demands a valid option id before it allows OK.
    FOptionRequired = !FOptionBoxes.empty();
    if (FOptionBoxes.empty())
        return;
    TOptionsComboBox *First = FOptionBoxes.front().Box;
    if (First->count() > 0 && First->currentIndex() < 0) {
        {
            // The first value is selected silently and the handler is then called by hand, so it
            // runs exactly once.
            const QSignalBlocker Block(First);
            First->setCurrentIndex(0);
        }
        OptionsBoxSelect(First);
        // The quantity in the cart belongs to the line without options.
        if (FMode == CatalogMode && Quantity() > 0) {
            // The amount is out of date after this reset; Prepare brings it up to date with its
            // final Recalc.
            FQuantity = 0;
            FFraction.reset();
        }
    } else {
        OptionsBoxSelect(First); // the line's own option: its price
    }
}

// Turns the choice in one box into the line's option id, text and price. With combinations, the
// other boxes are first narrowed to the values that go with this choice, and the combination is
// then looked up from all the boxes together.
void TfDialogAddToCart::OptionsBoxSelect(TOptionsComboBox *Box)
{
    const TOptionsEditValue *Value = Box->Chosen();
    if (!Value)
        return;
    if (FRelated.empty()) {
        FOptionsId = Value->Id;
        FOptionsText = Value->Name;
        SetPrice(Value->Price);
    } else {
        std::vector<int> Chosen{Value->Id};
        for (TOptionsEdit &Other : FOptionBoxes) {
            if (Other.Box == Box)
                continue;
            const TOptionsEditValue *Before = Other.Box->Chosen();
            // Narrowed from the full list of the type and not from what the box shows now, so
            // values removed by an earlier choice can come back. The id in Before is read before
            // SetValues replaces the list it points into.
            Other.Box->SetValues(ValuesWith(FRelated, Other.Type.Values, Value->Id), Before ? Before->Id : -1);
            // When the earlier value no longer goes with the new choice, the first one left is
            // taken. The signal is blocked, or this box would start narrowing the others in its
            // turn.
            if (!Other.Box->Chosen() && Other.Box->count() > 0) {
                const QSignalBlocker Block(Other.Box);
                Other.Box->setCurrentIndex(0);
            }
            if (const TOptionsEditValue *Kept = Other.Box->Chosen())
                Chosen.push_back(Kept->Id);
        }
        // The line takes the combination that every shown choice makes; without one it cannot be ordered.
        const int Row = CombinationOf(FRelated, Chosen);
        // The boxes were narrowed by the changed value alone, so their values may still not form a
        // combination together. The id then becomes 0, and UpdateActions disables OK.
        if (Row >= 0) {
            FOptionsId = FRelated[Row].OptionId;
            FOptionsText = FRelated[Row].Name;
            SetPrice(FRelated[Row].Price);
        } else {
            FOptionsId = 0;
            FOptionsText.clear();
        }
    }
    Recalc();
}

void TfDialogAddToCart::eQuantityChange(int Value)
{
    SetQuantity(Value);
}

// Three packs of 6 give 18 pieces, or 15 when the stock limit is 15, and SetQuantity then checks
// that number against the packs. The product is taken in 64 bits because a large count times the
// pack size can exceed an int before the limit is applied.
void TfDialogAddToCart::ePackQuantityChange(int Value)
{
    const qint64 Quantity = std::min<qint64>(qint64(Value) * FPackSize, eQuantity->maximum());
    eQuantity->DropFraction();
    eQuantity->setValue(int(Quantity));
    // Called directly because setValue sends no signal when the box already holds this number, and
    // the amount would then not be updated.
    SetQuantity(Quantity);
}

// Without a valid selection the pack size is 1. The count returns to 0 because it was counted in
// the old packs; its signal is blocked, so the quantity itself isn't set to 0.
void TfDialogAddToCart::cbPackChange(int Index)
{
    FPackSize = Index >= 0 && Index < FPacks.size() ? PackSize(FPacks[Index]) : 1;
    const QSignalBlocker Block(ePackQuantity);
    ePackQuantity->setValue(0);
}

// OK needs a quantity above 0, an amount that isn't the -1 mark, no pack error and, where options
// are offered, a chosen one. Everything that changes one of these has to end up here.
void TfDialogAddToCart::UpdateActions()
{
    const bool Enabled =
        Quantity() > 0 && FAmount >= 0 && lPackError->isHidden() && (!FOptionRequired || FOptionsId > 0);
    aOK->setEnabled(Enabled);
    bOK->setEnabled(Enabled);
}

void TfDialogAddToCart::aOKExecute()
{
    // The quantity as typed: a text the spin box could not read is never taken for its last value. The line's
    // fraction counts while the box still shows it.
    const bool FractionShown = FFraction && eQuantity->HasFraction();
    if (!FractionShown) {
        // If the box shows 12 while FQuantity is still 5, nothing is written and the dialog stays
        // open. The same happens when FFraction is still set but the box no longer shows it.
        const std::optional<qint64> Typed = ReadQuantityText(eQuantity->cleanText());
        if (FFraction || !Typed || *Typed != FQuantity || FQuantity <= 0)
            return;
    }
    AddProductToCart(false, FProductId, FTargetOrderId, Focused(QStringLiteral("FNUMBER")), QString(),
                     Focused(QStringLiteral("FNAME")), Focused(QStringLiteral("FIMAGES")), FPackText,
                     Focused(QStringLiteral("FATTRLIST")), FOptionsId, FOptionsText, 1.0, FBasePrice,
                     MoneyToDouble(FPrice), Quantity(), int(FState));
    // ShowAddToCart goes by FResult and not by the dialog code, so it is set before accept.
    FResult = true;
    accept();
}

// Enter in an emptied quantity box removes the product from the order in catalog mode. In cart
// mode nothing is removed, but the key is still swallowed, so it can't press the default OK
// button.
bool TfDialogAddToCart::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == eQuantity && Event->type() == QEvent::KeyPress) {
        const int Key = static_cast<QKeyEvent *>(Event)->key();
        if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && eQuantity->cleanText().trimmed().isEmpty()) {
            if (FMode == CatalogMode) {
                DeleteProductFromOrder(FProductId, FTargetOrderId);
                // Cleared together with the fraction and the amount, so the caller gets a quantity
                // and an amount of 0 for the removed product.
                FQuantity = 0;
                FFraction.reset();
                FAmount = 0;
                FResult = true;
                accept();
            }
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

// Mode 1 is the cart, and any other value is the catalog. Quantity, Amount and Price are written
// back only after OK or a removal; on cancel they keep the caller's values.
bool ShowAddToCart(int Mode, TVTGrid &Grid, int ProductId, QString &OptionsText, int &OptionsId, double &Amount,
                   double &Price, double &BasePrice, double &Quantity, int TargetOrderId)
{
    TfDialogAddToCart Dialog(QApplication::activeWindow());
    Dialog.SetMode(Mode == 1 ? TfDialogAddToCart::CartMode : TfDialogAddToCart::CatalogMode);
    Dialog.SetGrid(&Grid);
    Dialog.SetTargetOrderId(TargetOrderId);
    Dialog.SetProductId(ProductId);
    Dialog.SetBasePrice(BasePrice);
    Dialog.SetState(Grid.FocusedAsFloat(QStringLiteral("FSTATE")));
    Dialog.SetPrice(Price);
    Dialog.SetAmount(Amount);
    // Needs the price set above, because the line's amount is worked out from it at once.
    Dialog.SetLineQuantity(Quantity);
    Dialog.SetOptions(OptionsId, OptionsText);
    Dialog.Prepare();
    Dialog.exec();
    if (!Dialog.Result())
        return false;
    Quantity = Dialog.Quantity();
    Amount = Dialog.Amount();
    Price = Dialog.Price();
    return true;
}

// Opens the dialog with no option chosen, so a product with options offers its boxes. Amount and
// Price are copies here; only Quantity returns to the caller.
bool AddToCartInCatalogMode(TVTGrid &Grid, int ProductId, double Amount, double Price, double BasePrice,
                            double &Quantity, int CartOrderId)
{
    QString OptionsText;
    int OptionsId = 0;
    return ShowAddToCart(0, Grid, ProductId, OptionsText, OptionsId, Amount, Price, BasePrice, Quantity, CartOrderId);
}

// Writes an edited line back into the grid's focused row, so the focus must still be on that line.
// The base amount, discount and percentage are worked out from the arguments, not from what the
// row held before.
void ShowChangedLine(TVTGrid &Grid, double Price, double Quantity, double Amount, double BasePrice)
{
    const TLineDiscount Line = LineDiscount(BasePrice, Quantity, Amount);
    Grid.SetFocusedAsFloat(QStringLiteral("FPRICE"), Price);
    Grid.SetFocusedAsFloat(QStringLiteral("FQTY"), Quantity);
    Grid.SetFocusedAsFloat(QStringLiteral("FAMOUNT"), Amount);
    Grid.SetFocusedAsFloat(QStringLiteral("FAMOUNTBASECALC"), Line.AmountBase);
    Grid.SetFocusedAsFloat(QStringLiteral("FAMOUNTDISCCALC"), Line.AmountDisc);
    Grid.SetFocusedAsFloat(QStringLiteral("FAMOUNTDISPCALC"), Line.DiscPercent);
    // The values changed under the view: nothing else makes it draw the row again.
    Grid.viewport()->update();
}
