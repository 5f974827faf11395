// The screen walk's handlers of windows: each shoots its window, fills its fields as a user fills them, opens the
// windows it leads to (the login window its links and registration, the order window the customer's card, the
// pickers and the print preview, the report selection the parameters and the preview) and closes it again.
#include "ScreenWalk.h"

#include "ExchangeServer.h"
#include "app/dialogs/uCustomerDetail.h"
#include "app/dialogs/uCustomerForgotten.h"
#include "app/dialogs/uCustomerLogin.h"
#include "app/dialogs/uCustomerOrder.h"
#include "app/dialogs/uCustomerOrderSend.h"
#include "app/dialogs/uCustomerRegister.h"
#include "app/dialogs/uDialogAddToCart.h"
#include "app/dialogs/uProductDetail.h"
#include "app/dialogs/uTicketSend.h"
#include "app/dialogs/uVocab.h"
#include "app/dialogs/uformreportcatalogparams.h"
#include "app/dialogs/uformreportselect.h"
#include "app/frames/uframecategory.h"
#include "app/main/uAppSetup.h"
#include "controls/KoTabs.h"
#include "controls/uEditBtnEx.h"
#include "controls/uVTGrid.h"
#include "controls/udialoghtml.h"
#include "controls/usImageSlider.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QToolButton>
#include <QTreeView>

namespace
{

// What a user types into the entry fields of the account windows (Latin, so that no typed text reads as the
// program's own in another language).
QString SampleEntry(const QString &Name)
{
    static const QHash<QString, QString> Samples{
        {QStringLiteral("eCompany"), QStringLiteral("Walk Trading Ltd")},
        {QStringLiteral("eInn"), QStringLiteral("7701234567")},
        {QStringLiteral("eName"), QStringLiteral("Ivan Petrov")},
        {QStringLiteral("eCity"), QStringLiteral("Moscow")},
        {QStringLiteral("ePhone"), QStringLiteral("+7 495 000-00-00")},
        {QStringLiteral("eLogin"), QStringLiteral("new.customer@example.com")},
        {QStringLiteral("ePass"), QStringLiteral("secret")},
    };
    return Samples.value(Name, QStringLiteral("Walk"));
}

// Fills every empty entry field of a window.
void FillEntries(QWidget *Window)
{
    for (TEditButtonEx *Entry : Window->findChildren<TEditButtonEx *>())
        if (Entry->isVisible() && Entry->isEnabled() && Entry->Text().isEmpty())
            Entry->SetText(SampleEntry(Entry->objectName()));
}

} // namespace

void TScreenWalk::InstallHandlers()
{
    FHandlers[QStringLiteral("TfDialogHtml")] = [this](QWidget *Window) {
        auto *Dialog = static_cast<TfDialogHtml *>(Window);
        Shoot(Dialog, FMessageName);
        const int Answer = FMessageAnswer ? FMessageAnswer : (Dialog->Buttons() == mbOK ? mrOK : mrNo);
        FMessageAnswer = 0;
        FMessageName = QStringLiteral("message");
        Dialog->done(Answer);
    };
    FHandlers[QStringLiteral("TfCustomerLogin")] = [this](QWidget *Window) { HandleLogin(Window); };
    // The account windows the login window leads to: filled, shot and closed without sending.
    for (const char *Class : {"TfCustomerForgotten", "TfCustomerRegister", "TfCustomerDetail"})
        FHandlers[QString::fromLatin1(Class)] = [this](QWidget *Window) {
            Shoot(Window, ScreenName(Window->objectName()));
            FillEntries(Window);
            Settle(100);
            Shoot(Window, ScreenName(Window->objectName() + QStringLiteral("-filled")));
            CloseWindow(Window);
        };
    FHandlers[QStringLiteral("TfAppSetup")] = [this](QWidget *Window) { HandleSetup(Window); };
    FHandlers[QStringLiteral("TfDialogAddToCart")] = [this](QWidget *Window) {
        auto *Dialog = static_cast<TfDialogAddToCart *>(Window);
        Shoot(Dialog, ScreenName(QStringLiteral("add-to-cart")));
        if (Dialog->aOK->isEnabled())
            Dialog->aOK->trigger();
        else
            CloseWindow(Dialog);
    };
    FHandlers[QStringLiteral("TfCustomerOrder")] = [this](QWidget *Window) { HandleOrder(Window); };
    FHandlers[QStringLiteral("TfVocab")] = [this](QWidget *Window) {
        auto *Picker = static_cast<TfVocab *>(Window);
        WaitFor([&] { return Picker->Grid->DataLoaded() && Picker->Grid->FocusedData(); }, 3000);
        Shoot(Picker, ScreenName(QStringLiteral("picker-") + Picker->objectName()));
        if (Picker->Grid->FocusedData() && Picker->aSelect->isEnabled())
            Picker->aSelect->trigger();
        else
            CloseWindow(Picker);
    };
    FHandlers[QStringLiteral("TfCustomerOrderSend")] = [this](QWidget *Window) {
        // The dialog sends at once; its result is what is worth a look.
        auto *Send = static_cast<TfCustomerOrderSend *>(Window);
        QPointer<QWidget> Alive(Send);
        WaitFor([&] { return !Alive || Send->aClose->isEnabled(); }, 15000);
        if (Alive && Send->isVisible()) {
            Shoot(Send, ScreenName(QStringLiteral("order-send")));
            CloseWindow(Send);
        }
    };
    FHandlers[QStringLiteral("TfTicketSend")] = [this](QWidget *Window) {
        auto *Ticket = static_cast<TfTicketSend *>(Window);
        Shoot(Ticket, ScreenName(QStringLiteral("question")));
        Ticket->eThemeText->setText(QStringLiteral("Delivery"));
        Ticket->mMessage->setPlainText(QStringLiteral("When will my order arrive?"));
        Settle(100);
        Shoot(Ticket, ScreenName(QStringLiteral("question-filled")));
        CloseWindow(Ticket);
    };
    FHandlers[QStringLiteral("TfProductDetail")] = [this](QWidget *Window) {
        auto *Card = static_cast<TfProductDetail *>(Window);
        Settle(500); // its pictures load
        ShootWithPages(Card, ScreenName(QStringLiteral("product-card")));
        // The picture viewer: another picture, chosen by moving the mouse over its preview.
        auto *Slider = Card->findChild<TsImageSlider *>();
        if (Slider && Slider->Count() > 1 && Slider->GetItem(1)) {
            const QPoint At = Slider->GetItem(1)->PreviewRect.center();
            QMouseEvent Move(QEvent::MouseMove, QPointF(At), QPointF(Slider->mapToGlobal(At)), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(Slider, &Move);
            Settle(300);
            Shoot(Card, ScreenName(QStringLiteral("product-card-picture")));
        }
        // The window's setup menu (whether the heading shows).
        ShootMenu(Card->pmModules, Card, QPoint(20, 20), QStringLiteral("menu-product-card"));
        CloseWindow(Card);
    };
    FHandlers[QStringLiteral("TfFormReportSelect")] = [this](QWidget *Window) { HandleReportSelect(Window); };
    FHandlers[QStringLiteral("TfFormReportCatalogParams")] = [this](QWidget *Window) { HandleReportParams(Window); };
}

void TScreenWalk::HandleLogin(QWidget *Window)
{
    auto *Login = static_cast<TfCustomerLogin *>(Window);
    Shoot(Login, ScreenName(QStringLiteral("login")));
    // What the login window leads to, as a user finds it: password recovery, the proxy settings, registration.
    if (FScreens.filter(QStringLiteral("fCustomerForgotten")).isEmpty()) {
        ClickLink(Login->velRestorePass);
        Settle(200);
        ClickLink(Login->velWWW);
        Settle(200);
        Login->bRegister->click();
        Settle(200);
    }
    Login->eLogin->SetText(QStringLiteral("demo@example.com"));
    Login->ePass->SetText(QStringLiteral("demo"));
    Settle(50);
    Shoot(Login, ScreenName(QStringLiteral("login-filled")));
    QPointer<QWidget> Alive(Login);
    Login->bLogin->click();
    if (!WaitFor([&] { return !Alive || !Alive->isVisible(); }, 10000) && Alive) {
        FOut << "screen-walk: the login did not end\n";
        FFailed = true;
        CloseWindow(Alive);
    }
}

void TScreenWalk::HandleSetup(QWidget *Window)
{
    auto *Setup = static_cast<TfAppSetup *>(Window);
    const QString Name = Setup->ShowCatalogPage() ? QStringLiteral("settings") : QStringLiteral("proxy");
    ShootWithPages(Setup, ScreenName(Name));
    // The proxy filled in as a user sets one up; put back before the window closes, since closing keeps it.
    if (Setup->ShowProxyPage() && !Setup->cbProxyActive->isChecked()) {
        if (Setup->ShowCatalogPage())
            ClickTab(Setup->Tabs, Setup->Tabs->TabCount() - 1);
        Setup->cbProxyActive->click();
        Setup->eProxyServer->setText(QStringLiteral("proxy.example.com"));
        Setup->eProxyPort->setText(QStringLiteral("3128"));
        Setup->eProxyUser->setText(QStringLiteral("walker"));
        Setup->eProxyPass->setText(QStringLiteral("secret"));
        Settle(100);
        Shoot(Setup, ScreenName(Name + QStringLiteral("-proxy-filled")),
              Setup->ShowCatalogPage() ? TShot::Page : TShot::Window);
        Setup->cbProxyActive->click();
        for (QLineEdit *Field : {Setup->eProxyServer, Setup->eProxyPort, Setup->eProxyUser, Setup->eProxyPass})
            Field->clear();
    }
    CloseWindow(Setup);
}

void TScreenWalk::HandleOrder(QWidget *Window)
{
    auto *Order = static_cast<TfCustomerOrder *>(Window);
    ShootWithPages(Order, ScreenName(QStringLiteral("order")));
    // The customer's card, from the customer field's button.
    if (Order->OrderCustomer->isVisible() && Order->OrderCustomer->GetButton()->isEnabled())
        Order->OrderCustomer->GetButton()->click();
    // The fields a send needs, through their pickers as a user fills them.
    for (TEditButtonEx *Field :
         {Order->OrderShipping, Order->OrderPayment, Order->OrderShippingAddress, Order->OrderShippingContract})
        if (Field->isVisible() && Field->Text().isEmpty() && Field->GetButton()->isEnabled())
            Field->GetButton()->click();
    if (Order->OrderShippingDate->isVisible())
        Order->OrderShippingDate->SetText(QDate::currentDate().addDays(3).toString(QStringLiteral("dd.MM.yyyy")));
    Order->OrderAnnotation->setPlainText(QStringLiteral("Please call before delivery."));
    Settle(200);
    Shoot(Order, ScreenName(QStringLiteral("order-filled")));
    // The print preview of the order.
    if (Order->aOrderPrint->isVisible() && Order->aOrderPrint->isEnabled()) {
        Order->aOrderPrint->trigger();
        Settle(300);
    }
    // The send fails at the server, so that the send dialog shows its error.
    exchange::TFault Fault;
    Fault.Status = 500;
    FServer->SetFault("order_create", Fault);
    FMessageName = ScreenName(QStringLiteral("message-order-send"));
    FMessageAnswer = mrYes;
    if (Order->aOrderSend->isEnabled())
        Order->aOrderSend->trigger();
    FServer->ClearFaults();
    if (Order->isVisible())
        CloseWindow(Order);
}

void TScreenWalk::HandleReportSelect(QWidget *Window)
{
    auto *Select = static_cast<TfFormReportSelect *>(Window);
    WaitFor([&] { return Select->Grid()->DataLoaded() && Select->Grid()->FocusedData(); }, 3000);
    Shoot(Select, ScreenName(QStringLiteral("report-select")));
    // The first report, its parameters and its preview.
    if (auto *Show = Select->findChild<QPushButton *>(QStringLiteral("btnShow")); Show && Show->isEnabled())
        Show->click();
    Settle(200);
    CloseWindow(Select);
}

void TScreenWalk::HandleReportParams(QWidget *Window)
{
    auto *Params = static_cast<TfFormReportCatalogParams *>(Window);
    Shoot(Params, ScreenName(QStringLiteral("report-params")));
    // The first section ticked, as a user chooses what to print.
    QTreeView *Tree = Params->Categories ? Params->Categories->vstCategory : nullptr;
    if (Tree && Tree->model() && Tree->model()->rowCount() > 0) {
        QStyleOptionViewItem Option;
        Option.initFrom(Tree);
        Option.rect = Tree->visualRect(Tree->model()->index(0, 0));
        Option.features = QStyleOptionViewItem::HasCheckIndicator;
        const QRect Box = Tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &Option, Tree);
        Click(Tree->viewport(), Box.center());
        Settle(100);
        Shoot(Params, ScreenName(QStringLiteral("report-params-filled")));
    }
    if (auto *Ok = Params->findChild<QPushButton *>(QStringLiteral("btnOk")))
        Ok->click();
    Settle(300);
    if (Params->isVisible())
        CloseWindow(Params);
}
