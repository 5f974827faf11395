// The main window and the current customer: the customer's part of the catalog window build, the customer line in
// the status bar, the customer's notice on the catalog toolbar and the window caption.
#include "app/main/uMain.h"

#include "app/frames/uFrameBase.h"
#include "controls/htmlmarkup.h"
#include "controls/usHtmlLabel.h"
#include "core/uConst.h"
#include "core/uConstModes.h"
#include "core/uCustomer.h"
#include "core/uFreshen.h"
#include "core/uFreshenAccount.h"
#include "core/uResourceStrings.h"
#include "extensions/uIFF.h"

namespace
{

const TResourceString sCaptionUpdate("umain.scaptionupdate", "Обновление от %1");

} // namespace

namespace
{

// The longest notice the server may give a customer that is shown.
constexpr int MaxNoticeLength = 4096;

} // namespace

void TfMain::ApplyCustomerToCatalog()
{
    TCustomer *Customer = GetCustomer();
    if (Customer->CategoryVariantId() != -1 && Customer->CategoryVariantId() != AppConst->CategoryVariantId())
        AppConst->SetCategoryVariantId(Customer->CategoryVariantId());
    StartCustomerCheck(nullptr);
    if (AppConst->LoginMode() == lmDealerLogin)
        StartDealerCheck(nullptr);
}

void TfMain::RefreshCustomerInfo()
{
    UpdateCustomerNotify();
    TCustomer *Customer = GetCustomer();
    pCustomerInfo->SetImages(Toolbar16);
    // Nobody logged in (after a log-out as well): the line stays empty; an empty e-mail shows no brackets.
    QString Who = HTMLEscape(Customer->DisplayName());
    if (!Customer->Email().isEmpty())
        Who += (Who.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("&lt;") +
               HTMLEscape(Customer->Email()) + QStringLiteral("&gt;");
    pCustomerInfo->SetCaption(Who.isEmpty() ? QString()
                                            : QStringLiteral("<p align=\"left\"><IMG src=\"idx:13\" "
                                                             "align=\"middle\"></img><font size=\"9px\"> <b>") +
                                                  Who + QStringLiteral("</b></font></p>"));
    UpdateStatus(ucIdle, 0, 0);
    // The stock line names the customer's stock once the customer's account is known (a first start builds the
    // catalog window before the account arrives).
    if (FrameStockSelection)
        FrameStockSelection->Notify(fmPricesChanged, nullptr);
    QString Caption = AppConst->CatalogTitle();
    if (!Customer->DisplayName().isEmpty())
        Caption += QStringLiteral(" (") + Customer->DisplayName() + u')';
    // Without a catalog there is no date to tell.
    if (!AppConst->CatalogDate().trimmed().isEmpty())
        Caption += QStringLiteral(" [") + sCaptionUpdate.Text().arg(AppConst->CatalogDate()) + u']';
    setWindowTitle(Caption);
}

void TfMain::UpdateCustomerNotify()
{
    const QString Template = GetCustomer()->LastMessage();
    if (Template.isEmpty()) {
        pCustomerNotify->SetCaption(QString());
        return;
    }
    // The notice comes from the server: a text too long for a notice, or one that does not evaluate, is not shown.
    QString Text;
    if (Template.size() <= MaxNoticeLength) {
        try {
            TIFFParse Parser(nullptr, false, QString(), nullptr, nullptr, nullptr, Template);
            // The bonus balance's whole units, cut towards zero (money counts ten-thousandths).
            Parser.SetVariable(QStringLiteral("FBONUSES"), QString::number(GetCustomer()->Bonuses() / 10000));
            Parser.Evaluate();
            Text = Parser.Result;
        } catch (...) {
            Text.clear();
        }
    }
    pCustomerNotify->SetCaption(Text);
}
