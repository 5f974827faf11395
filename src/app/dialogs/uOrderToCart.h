// The window that fills the current cart from outside: the lines of a local order copied into it, or product numbers
// and quantities imported from a spreadsheet (CSV, .xls, .xlsx). The work runs on a worker; the window asks its
// questions and lists a line per product.
#pragma once

#include <QDialog>
#include <memory>

class QAction;
class QPlainTextEdit;
class QSpinBox;
class TEditButtonEx;
class TfFrameBase;
class TOrderToCartThread;
class TsHtmlLabel;
class TVTGrid;

class TfOrderToCart : public QDialog
{
    Q_OBJECT

public:
    // Mode 1 copies order SourceOrderId; mode 2 (SourceOrderId -99999) imports a file. EventFrame receives the frame
    // messages at the end; CartGrid (may be null) gives the default columns of the import.
    TfOrderToCart(TfFrameBase *EventFrame, int SourceOrderId, int CartOrderId, TVTGrid *CartGrid,
                  QWidget *Parent = nullptr);
    ~TfOrderToCart() override;

    int Mode() const { return FMode; }
    bool CloseAllowed() const { return FCloseAllowed; }
    // Starts the import of the chosen file (the "Выполнить" command).
    void Import();
    // The file dialog's filter.
    static QString FileFilter();

    TsHtmlLabel *LabelState;
    QPlainTextEdit *ResultList;
    QWidget *pImportSettings;
    TEditButtonEx *eFileName;
    QSpinBox *seSkipLine;
    QSpinBox *seColNumber;
    QSpinBox *seColQTY;
    QAction *aImport;
    QAction *aClose;

public slots:
    // The window closes only while closing is allowed.
    void reject() override;

protected:
    void showEvent(QShowEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    void UpdateActions();
    void ChooseFile();
    void ShowState(int Picture, const QString &Text);
    void Start();
    // A message of the worker, on the main thread.
    void Message(TOrderToCartThread &Thread);
    QString SettingsKey(const QString &Name) const;
    void LoadSettings();
    void SaveSettings();

    TfFrameBase *FEventFrame;
    int FMode;
    int FSourceOrderId;
    int FCartOrderId;
    TVTGrid *FCartGrid;
    bool FCloseAllowed = false;
    bool FStarted = false;
    // Calls of the worker are dropped once the window is gone.
    std::shared_ptr<int> FAlive;
};

// Shows the window modally and frees it: mode 2 when SourceOrderId is -99999, else mode 1.
void ShowOrderToCart(TfFrameBase *EventFrame, int SourceOrderId, int CartOrderId, TVTGrid *CartGrid);
// The import of a file into the cart.
void ShowImportToCart(TfFrameBase *EventFrame, int CartOrderId, TVTGrid *CartGrid);
