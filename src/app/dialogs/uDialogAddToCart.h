// TfDialogAddToCart: the modal "Добавить в корзину" dialog for the focused product of a grid. The user chooses the
// quantity, or a pack and a count of packs; price and amount follow; OK writes the line into the target cart or order.
#pragma once

#include "controls/uQuantitySpinBox.h"
#include "core/uMoney.h"
#include "core/uProductOptions.h"

#include <QComboBox>
#include <QDialog>
#include <QStringList>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class TVTGrid;
class TsHtmlLabel;

// A list of option values; in colour mode each value that has a colour shows a swatch of it before its text.
class TOptionsComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit TOptionsComboBox(QWidget *Parent = nullptr);
    void SetColorMode(bool Value) { FColorMode = Value; }
    // Fills the list; the value KeepId stays chosen when it is among Values, else nothing is chosen. No change
    // events are sent.
    void SetValues(const std::vector<TOptionsEditValue> &Values, int KeepId);
    // The chosen value; null when none.
    const TOptionsEditValue *Chosen() const;

private:
    bool FColorMode = false;
    std::vector<TOptionsEditValue> FValues;
};

// One option type of the dialog with its combo box.
struct TOptionsEdit {
    TOptionsType Type;
    TOptionsComboBox *Box = nullptr;
};
using TOptionsEditList = std::vector<TOptionsEdit>;

class TfDialogAddToCart : public QDialog
{
    Q_OBJECT

public:
    enum TMode { CatalogMode = 0, CartMode = 1 };

    explicit TfDialogAddToCart(QWidget *Parent = nullptr);

    // The dialog's values before Prepare.
    void SetMode(TMode Value) { FMode = Value; }
    void SetGrid(TVTGrid *Value) { FGrid = Value; }
    void SetProductId(int Value) { FProductId = Value; }
    void SetTargetOrderId(int Value) { FTargetOrderId = Value; }
    void SetBasePrice(double Value) { FBasePrice = Value; }
    void SetState(double Value) { FState = Value; }
    void SetOptions(int Id, const QString &Text);
    void SetPrice(double Value);
    void SetAmount(double Value);
    void SetQuantity(qint64 Value);
    // The quantity of the line being changed: a fraction (an imported sheet may hold one) is kept and shown as it is
    // until the user changes the quantity.
    void SetLineQuantity(double Value);
    // Fills the heading and the pack panel from the grid's focused row and shows the start quantity.
    void Prepare();

    double Price() const { return MoneyToDouble(FPrice); }
    double Amount() const { return FAmount < 0 ? -1 : MoneyToDouble(FAmount); }
    double Quantity() const { return FFraction ? *FFraction : double(FQuantity); }
    bool Result() const { return FResult; }
    bool PacksShown() const;

    // What the user does.
    void eQuantityChange(int Value);
    void ePackQuantityChange(int Value);
    void cbPackChange(int Index);
    void aOKExecute();
    // A value was chosen in Box: price and options follow it (in combination mode the other boxes offer only the
    // values that combine with it).
    void OptionsBoxSelect(TOptionsComboBox *Box);

    int OptionsId() const { return FOptionsId; }
    const QString &OptionsText() const { return FOptionsText; }
    const TOptionsEditList &OptionBoxes() const { return FOptionBoxes; }

    TsHtmlLabel *Heading;
    QWidget *pHeader, *pPack, *pQuantity, *pOptions, *pPrice, *pTotal, *pFooter;
    QLabel *lQuantity1, *lQuantity2, *lQuantity, *lPrice, *lPriceValue, *lTotal, *lTotalValue;
    QLabel *lQuantityHint; // shown when a key other than a digit was refused
    QComboBox *cbPack;
    TQuantitySpinBox *ePackQuantity, *eQuantity;
    QLineEdit *eOptions = nullptr; // the options of an edited line, read-only
    TsHtmlLabel *lPackError;
    QPushButton *bOK, *bCancel;
    QAction *aOK, *aCancel;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    // The amount of the quantity shown (the line's fraction while it is kept).
    void Recalc();
    void UpdateAmountLabels();
    void UpdateActions();
    QString Focused(const QString &Field) const;
    QString HeadingText() const;
    void PrepareOptions();
    QWidget *OptionRow(const QString &Caption, QWidget *Field);
    void ShowChosenOptions();
    void BuildOptionBoxes(bool CombinationMode);

    TMode FMode = CatalogMode;
    TVTGrid *FGrid = nullptr;
    int FProductId = 0;
    int FTargetOrderId = 0;
    double FBasePrice = 0;
    double FState = 0;
    int FOptionsId = 0;
    QString FOptionsText;
    QString FPackText;
    QStringList FPacks;
    qint64 FPackSize = 1;
    TMoney FPrice = 0;
    TMoney FAmount = 0; // -1: the quantity does not fit the packs
    qint64 FQuantity = 0;
    std::optional<double> FFraction; // the line's quantity while it holds a fraction the user has not changed
    bool FResult = false;
    TOptionsRelatedList FRelated;
    TOptionsEditList FOptionBoxes;
    bool FOptionRequired = false; // boxes are offered: a line needs a chosen option
};

// Opens the dialog for ProductId, the focused row of Grid; true when OK (or Enter on an empty quantity in catalog
// mode, which takes the product out of the target) ended it, with Quantity, Amount and Price set.
bool ShowAddToCart(int Mode, TVTGrid &Grid, int ProductId, QString &OptionsText, int &OptionsId, double &Amount,
                   double &Price, double &BasePrice, double &Quantity, int TargetOrderId);
// The dialog in catalog mode for the product lists (a line without options written into CartOrderId).
bool AddToCartInCatalogMode(TVTGrid &Grid, int ProductId, double Amount, double Price, double BasePrice,
                            double &Quantity, int CartOrderId);
// Shows a line the dialog changed in Grid's focused row at once: its price, quantity and amount and, from BasePrice,
// its base amount, discount and discount percentage; the row is drawn anew.
void ShowChangedLine(TVTGrid &Grid, double Price, double Quantity, double Amount, double BasePrice);
