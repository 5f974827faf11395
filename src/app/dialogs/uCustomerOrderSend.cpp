// The order sending dialog: progress, result and countdown around TOrderSend.
#include "app/dialogs/uCustomerOrderSend.h"

#include "app/dialogs/uOrderImages.h"
#include "controls/htmlmarkup.h"
#include "controls/udialoghtml.h"
#include "controls/usHtmlLabel.h"
#include "core/uConst.h"
#include "core/uOrderUpload.h"
#include "core/uResourceStrings.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace
{

// Sends one order from a modal window and reports how it went. SendOrder first settles whether an
// unconfirmed order may go again, then runs the dialog; its first showEvent queues the start of
// the TOrderSend, whose callback ends in SendDone. SendDone shows the outcome, stores it for
// SendOrder to read after exec returns, and starts the countdown. The enabled flag of aClose is
// the gate the closing paths share: until SendDone sets it, Esc, closing the window and reject
// have no effect.
const TResourceString sTitle("ucustomerordersend.stitle", "Отправка заказа");
const TResourceString sSending(
    "ucustomerordersend.ssending",
    "<p align=\"left\"><IMG src=\"idx:%1\" align=\"middle\"></img><font size=\"16px\"> Отправка заказа ...</font></p>");
const TResourceString sCloseInfo("ucustomerordersend.scloseinfo", "<p align=\"center\">Закрыть - Esc</p>");
const TResourceString sClose("ucustomerordersend.sclose", "Закрыть");
const TResourceString sCloseCountdown("ucustomerordersend.sclosecountdown",
                                      "<p align=\"center\"><font size=\"11px\">%1 сек.</font><br>Закрыть - Esc</p>");
const TResourceString sRepeatSend("ucustomerordersend.srepeatsend",
                                  "Этот заказ уже отправлялся, но сервер не подтвердил его прием.<br><b>Возможно, "
                                  "сервер уже получил этот заказ.</b><br><br>Отправить его еще раз? Повторная отправка "
                                  "несет тот же код заказа, и сервер, который его узнает, не создаст второй заказ.");

TsHtmlLabel *NewLabel(QWidget *Parent, const QString &Name)
{
    auto *Label = new TsHtmlLabel(Parent);
    Label->setObjectName(Name);
    Label->SetWordWrap(true);
    Label->SetImages(OrderToolbarImages32());
    return Label;
}

} // namespace

// The window flags ask for a title bar only, so it has no close button; aClose starts disabled for
// the same reason.
TfCustomerOrderSend::TfCustomerOrderSend(int OrderId, QWidget *Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), FOrderId(OrderId)
{
    setObjectName(QStringLiteral("fCustomerOrderSend"));
    setWindowTitle(sTitle.Text());
    setModal(true);
    setAutoFillBackground(true);
    QPalette Colors = palette();
    Colors.setColor(QPalette::Window, Colors.color(QPalette::Base));
    setPalette(Colors);
    // The width is fixed; the height grows with the result's text (ShowState).
    setFixedSize(DesignWidth, DesignHeight);

    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(12, 12, 12, 8);
    LabelSendState = NewLabel(this, QStringLiteral("LabelSendState"));
    LabelSendState->setMinimumHeight(40);
    LabelSendState->SetCaption(sSending.Text().arg(OrderImage::Send));
    LabelSendsubState = NewLabel(this, QStringLiteral("LabelSendsubState"));
    LabelSendsubState->setMinimumHeight(50);
    CloseInfo = NewLabel(this, QStringLiteral("CloseInfo"));
    CloseInfo->setMinimumHeight(34);
    CloseInfo->SetCaption(sCloseInfo.Text());
    CloseInfo->hide();
    Layout->addWidget(LabelSendState);
    Layout->addWidget(LabelSendsubState, 1);
    Layout->addWidget(CloseInfo);

    CloseTimer = new QTimer(this);
    CloseTimer->setInterval(1000);
    connect(CloseTimer, &QTimer::timeout, this, &TfCustomerOrderSend::CloseTimerTick);

    aClose = new QAction(sClose.Text(), this);
    aClose->setShortcut(Qt::Key_Escape);
    aClose->setEnabled(false);
    addAction(aClose);
    connect(aClose, &QAction::triggered, this, [this] {
        if (aClose->isEnabled())
            done(QDialog::Accepted);
    });

    // The callback holds a bare pointer to this dialog, so the send must not outlive it; the
    // destructor cancels it for that reason.
    FSend = std::make_unique<TOrderSend>(OrderId, [this](const TOrderSendResult &Result) { SendDone(Result); });
    FSend->SetBonusesEnabled(AppConst->BonusesEnabled());
}

TfCustomerOrderSend::~TfCustomerOrderSend()
{
    // Cancelled while the labels, the timer and the result fields still exist, since a late
    // callback would write to them.
    FSend->Cancel();
}

void TfCustomerOrderSend::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // A window can get more than one show event; FStarted keeps one dialog from sending the order
    // twice.
    if (FStarted)
        return;
    FStarted = true;
    // Started once the window is up, so a result that comes at once still finds it shown.
    QTimer::singleShot(0, this, [this] { FSend->Start(); });
}

// Title, Text and Detail are plain text and are escaped here, so callers must not pass markup or
// escape it themselves.
void TfCustomerOrderSend::ShowState(const QString &Title, const QString &Text, bool Error, const QString &Detail)
{
    const QString Colour = Error ? QStringLiteral("clRed") : QStringLiteral("clBlue");
    const int Picture = Error ? OrderImage::Failure : OrderImage::Success;
    LabelSendState->SetCaption(QStringLiteral("<p align=\"left\"><IMG src=\"idx:%1\" align=\"middle\"></img><font "
                                              "size=\"14px\">  %2</font></p>")
                                   .arg(Picture)
                                   .arg(HTMLEscape(Title)));
    // Escaping comes before the line breaks are put in, or the <br> tags would be escaped too. The
    // two-argument arg fills both places in one pass, so a "%1" inside the text is left as it is.
    QString Caption = QStringLiteral("<font size=\"10px\" color=\"%1\"> %2</font>")
                          .arg(Colour, HTMLEscape(Text).replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    if (!Detail.trimmed().isEmpty())
        Caption += QStringLiteral("<br><font size=\"8px\" color=\"clgray\"> %1</font>")
                       .arg(HTMLEscape(Detail.trimmed()).replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    LabelSendsubState->SetCaption(Caption);
    // Every line of the text shows: the dialog is as tall as its labels need at its width.
    if (QLayout *Content = layout()) {
        // The layout is brought up to date with the new captions before it is asked for a height.
        // A need of 210 pixels gives a height of 210; a need of 120 leaves the design height of
        // 170.
        Content->activate();
        setFixedHeight(std::max(DesignHeight, Content->totalHeightForWidth(DesignWidth)));
    }
}

void TfCustomerOrderSend::SendDone(const TOrderSendResult &Result)
{
    // Shown before ShowState measures the layout: a hidden label takes no room there, and the
    // countdown would then lack space.
    CloseInfo->show();
    ShowState(Result.Title, Result.Text, !Result.Succeeded, Result.Detail);
    // The outcome is stored before aClose is enabled, so the dialog can't be closed with a result
    // still unset.
    FSucceeded = Result.Succeeded;
    FOrderNumber = Result.OrderNumber;
    FSecondsLeft = CountdownSeconds;
    aClose->setEnabled(true);
    CloseTimer->start();
}

// The count starts at 6, so the first tick shows 5 and the sixth shows 0 and closes. The dialog
// ends as Accepted after a failed send as well; success is told by Succeeded(), not by the code
// exec returns.
void TfCustomerOrderSend::CloseTimerTick()
{
    --FSecondsLeft;
    CloseInfo->SetCaption(sCloseCountdown.Text().arg(FSecondsLeft));
    if (FSecondsLeft <= 0) {
        CloseTimer->stop();
        done(QDialog::Accepted);
    }
}

void TfCustomerOrderSend::closeEvent(QCloseEvent *Event)
{
    // No way out while the order is on its way: its answer must be recorded.
    if (!aClose->isEnabled()) {
        Event->ignore();
        return;
    }
    CloseTimer->stop();
    QDialog::closeEvent(Event);
}

void TfCustomerOrderSend::keyPressEvent(QKeyEvent *Event)
{
    // Esc goes through aClose and never reaches QDialog, so a disabled action swallows the key.
    if (Event->key() == Qt::Key_Escape) {
        aClose->trigger();
        return;
    }
    QDialog::keyPressEvent(Event);
}

void TfCustomerOrderSend::reject()
{
    // Calls to reject from elsewhere meet the same gate; the timer stops first so that no tick
    // finishes a closed dialog.
    if (aClose->isEnabled()) {
        CloseTimer->stop();
        QDialog::reject();
    }
}

QString RepeatSendQuestion()
{
    return sRepeatSend.Text();
}

bool SendOrder(int OrderId, QString &OrderNumber)
{
    // Cleared first, so a refused question or a failed send can't leave the caller with an older
    // number.
    OrderNumber.clear();
    // The question is asked only for an unconfirmed upload; any answer other than Yes ends here,
    // before a sender is made.
    if (OrderUploadState(OrderId) == TOrderUploadState::Unconfirmed && MsgQuestion(RepeatSendQuestion()) != mrYes)
        return false;
    TfCustomerOrderSend Dialog(OrderId, QApplication::activeWindow());
    Dialog.exec();
    OrderNumber = Dialog.OrderNumber();
    return Dialog.Succeeded();
}
