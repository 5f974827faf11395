// TfFrameStockSelection: the name of the stock whose figures the lists show and from which the cart orders, and a
// button that offers the customer's other stocks; a change of stock is refused while the cart holds lines.
#pragma once

#include "app/frames/uFrameBase.h"

#include <QPointer>
#include <QStringList>

class QLabel;
class QMenu;
class TImageList;
class TSpeedButtonEx;

class TfFrameStockSelection : public TfFrameBase
{
    Q_OBJECT

public:
    static constexpr int DesignWidth = 296;
    static constexpr int DesignHeight = 25;
    static constexpr int FrameMargin = 18;
    static constexpr int ButtonWidth = 25;
    static constexpr int ButtonIcon = 6;

    explicit TfFrameStockSelection(QWidget *Parent = nullptr);

    // The cart frame whose lines block a change of stock (not owned; its grid is the one named "cart").
    void SetCartFrame(TfFrameBase *Cart) { FCartFrame = Cart; }
    // 111 (prices, stock column or customer changed): Refresh; other messages are ignored.
    void Notify(int Code, QObject *Data) override;
    // Shows the name of the current stock; when it is none of the customer's stocks, the customer's first stock
    // becomes current (when the catalog defines it). The button shows only while the catalog hides products out of
    // stock.
    void Refresh();
    // The button: the stock menu below it, or the notice when the cart holds lines.
    void ButtonClick();
    // Fills the stock menu: one checked item per stock of the customer that the catalog defines.
    void StockSelectionPopupMenuPopup();
    // Makes Column the current stock (nothing when it is current already) and tells the owner (111).
    void SelectStock(const QString &Column, const QString &Caption);
    // The 16-pixel toolbar pictures (the button's picture).
    void SetImages(TImageList *Toolbar16);

    QLabel *SelectStockText = nullptr;
    QMenu *StockSelectionPopupMenu = nullptr;
    TSpeedButtonEx *Button = nullptr;

private:
    // The stock columns of the current customer (none without a customer).
    static QStringList CustomerStocks();
    bool CartHasLines() const;

    QPointer<TfFrameBase> FCartFrame;
};

// The stock selection frame on Parent, reporting to OnFrameEvent.
TfFrameStockSelection *CreateFrameStockSelection(QWidget *Parent, TFrameEvent OnFrameEvent = {});
