// TfCustomerOrderSend: the modal "Отправка заказа" dialog. It sends one local order to the supplier's server
// (registering the device first when needed), shows progress and result and closes itself six seconds after the
// result, or on Esc once a result is shown.
#pragma once

#include "core/uOrderSend.h"

#include <QDialog>
#include <memory>

class QAction;
class QTimer;
class TsHtmlLabel;

class TfCustomerOrderSend : public QDialog
{
    Q_OBJECT

public:
    static constexpr int CountdownSeconds = 6;

    explicit TfCustomerOrderSend(int OrderId, QWidget *Parent = nullptr);
    ~TfCustomerOrderSend() override;

    int OrderId() const { return FOrderId; }
    const QString &OrderNumber() const { return FOrderNumber; }
    bool Succeeded() const { return FSucceeded; }
    // The send itself (tests set its upload delay).
    TOrderSend &Sender() { return *FSend; }

    static constexpr int DesignWidth = 440;
    static constexpr int DesignHeight = 170;

    // Shows a state: the title beside the success or error picture, the text (plain) below it in blue or red, and
    // beneath it the technical detail (plain, may be empty) in small grey letters. The dialog grows to show it all.
    void ShowState(const QString &Title, const QString &Text, bool Error, const QString &Detail = QString());

    TsHtmlLabel *LabelSendState;
    TsHtmlLabel *LabelSendsubState;
    TsHtmlLabel *CloseInfo;
    QTimer *CloseTimer;
    QAction *aClose;

protected:
    void showEvent(QShowEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;

public slots:
    void reject() override;

private:
    void SendDone(const TOrderSendResult &Result);
    void CloseTimerTick();

    int FOrderId;
    QString FOrderNumber;
    bool FSucceeded = false;
    bool FStarted = false;
    int FSecondsLeft = CountdownSeconds;
    std::unique_ptr<TOrderSend> FSend;
};

// The question asked before an order whose earlier upload was never confirmed is sent again.
QString RepeatSendQuestion();

// Sends the order through the dialog (owner: the application's active window); true when the server accepted it,
// with its number in OrderNumber (empty otherwise). An order whose earlier upload may already be on the server is
// sent again only when the user agrees.
bool SendOrder(int OrderId, QString &OrderNumber);
