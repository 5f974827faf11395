// TfCustomerOrder: the order window. Shows one local order: its header (customer, payment and shipping method,
// delivery address, contract, shipping date, bonuses, annotation), its lines, the history of its states and its files;
// re-prices an unsent order, checks the required fields and sends it. A sent order is shown read-only.
#pragma once

#include "core/uMoney.h"

#include <QDialog>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QDoubleSpinBox;
class QPlainTextEdit;
class QToolButton;
class TEditButtonDate;
class TEditButtonEx;
class TKoTabs;
class THtmlViewer;
class TVTGrid;
class TVTGridColumn;
class TVelFlowPanel;
class TfFrameBase;
class TsHtmlLabel;

// Prints the order form of a local order (set by the report module; without it the window offers no printing).
using TOrderPrint = std::function<void(int OrderId)>;

class TfCustomerOrder : public QDialog
{
    Q_OBJECT

public:
    static TOrderPrint PrintOrder;
    // The window's size until the user changes it.
    static constexpr int DesignWidth = 913;
    static constexpr int DesignHeight = 604;

    explicit TfCustomerOrder(QWidget *Parent = nullptr);
    ~TfCustomerOrder() override;

    // Opens the order (OrderId above 0) or makes a new one from the cart; SendNow loads only the header.
    void OpenOrder(int OrderId, int CartOrderId, const QString &CartType, bool SendNow);
    void LoadHeader();
    void LoadLines();
    void LoadHistory();
    // Re-prices an unsent order; tells the user when the amount changed.
    void Reprice();
    void SaveHeader();
    void UpdateCustomerBonuses();
    // Checks and sends; true when the order was sent.
    bool aOrderSendExecute();
    void aCartEditQtyExecute();
    void aCartPosDeleteExecute();
    void aExportCSVExecute();
    void aOrderPrintExecute();
    void UpdateActions();

    int OrderId() const { return FOrderId; }
    int StateId() const { return FStateId; }
    const QString &OrderNumber() const { return FOrderNumber; }
    QString Annotation() const;
    bool IsNewOrder() const { return FIsNewOrder; }
    bool Modified() const { return FModified; }
    double Amount() const { return MoneyToDouble(FAmount); }
    void SetEventFrame(TfFrameBase *Frame) { FEventFrame = Frame; }

    QWidget *Toolbar;
    TVelFlowPanel *PHEADER;
    TsHtmlLabel *LaberOrderNum;
    QWidget *POrderNum, *POrderCustomer, *POrderPayment, *POrderShipping, *POrderShippingAddress,
        *POrderShippingContract, *POrderShippingDate, *POrderBonuses, *POrderAnnotation;
    TEditButtonEx *OrderCustomer, *OrderPayment, *OrderShipping, *OrderShippingAddress, *OrderShippingContract;
    TEditButtonDate *OrderShippingDate;
    TsHtmlLabel *CustomerBonuses;
    QDoubleSpinBox *EditBonusesValue;
    QPlainTextEdit *OrderAnnotation;
    QWidget *TABSPANEL, *pOrderProducts, *pOrderState, *pOrderFiles, *pFooter;
    TKoTabs *Tabs;
    TVTGrid *Grid;
    THtmlViewer *History;
    TfFrameBase *Files = nullptr;
    QAction *aOrderSend, *aOrderPrint, *aCartEditQty, *aCartPosDelete, *aClipbrdCopy, *aExportCSV, *aClose;
    QMenu *GridPopupMenu;

protected:
    void closeEvent(QCloseEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

public slots:
    void reject() override;

private:
    void BuildHeader();
    void BuildTabs();
    void BuildGrid();
    // Shows the page of the chosen tab.
    void ShowPage(int Index);
    QString TabCaption(int Icon, const QString &Caption, int Count) const;
    void CreateFilesTab();
    void UpdateFilesCaption();
    void EditCustomer();
    void PickShipping();
    void PickPayment();
    void PickAddress();
    void PickContract();
    void RestoreLastChoices();
    void StoreLastChoices();
    void SetFieldError(QWidget *Field, bool Error);
    void ClearFieldErrors();
    void FooterControl(TVTGridColumn &Column, QWidget *&Control);
    void Closing();

    int FOrderId = 0;
    int FCustomerId = 0;
    int FStateId = 0;
    int FSyncState = 0;
    TMoney FAmount = 0;
    QString FOrderNumber;
    QString FStateName;
    QString FAddressUid, FContractUid;
    bool FModified = false;
    bool FSendNow = false;
    bool FIsNewOrder = false;
    bool FClosed = false;
    int FHistoryCount = 0;
    int FViewId = 0;
    TfFrameBase *FEventFrame = nullptr;
};

// Opens the order window (a new order from the cart when OrderId is 0), modally, or only sends the order when SendNow;
// OrderId gets the order's id, OrderNumber its number, Annotation its annotation; true when the order is sent.
bool ShowCustomerOrder(TfFrameBase *EventFrame, int &OrderId, QString &OrderNumber, QString &Annotation, bool SendNow,
                       int CartOrderId, const QString &CartType);
