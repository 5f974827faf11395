// The order window's checks before sending.
#include "core/uOrderChecks.h"

#include "core/uConst.h"
#include "core/uOrdersData.h"
#include "core/uResourceStrings.h"

namespace
{

const TResourceString sChooseShipping("uorderchecks.schooseshipping", "Выберите способ доставки");
const TResourceString sChooseAddress("uorderchecks.schooseaddress", "Выберите адрес доставки");
const TResourceString sChoosePayment("uorderchecks.schoosepayment", "Выберите способ оплаты");
const TResourceString sChooseContract("uorderchecks.schoosecontract", "Выберите договор");
const TResourceString sChooseDate("uorderchecks.schoosedate", "Выберите дату отгрузки");

} // namespace

TOrderRequirements TOrderRequirements::FromAppConst()
{
    TOrderRequirements Required;
    Required.Shipping = AppConst->ShippingRequired();
    Required.Address = AppConst->AddressRequired();
    Required.Payment = AppConst->PaymentRequired();
    Required.Contract = AppConst->ContractRequired();
    Required.ShippingDate = AppConst->ShippingDateRequired();
    return Required;
}

// The checks run from top to bottom and stop at the first failure, so the user is told of one
// field at a time.
TOrderField FirstMissingField(const TOrderHeaderInput &Header, const TOrderRequirements &Required)
{
    if (Required.Shipping > 0 && Header.Shipping.trimmed().isEmpty())
        return TOrderField::Shipping;
    // Setting 1 asks for an address even when the customer has none stored. Setting 2 skips the
    // check when CountAddresses gives 0, so such a customer can still send the order.
    if (Required.Address == 1 || (Required.Address == 2 && CountAddresses(Header.CustomerId) > 0)) {
        int Id = 0;
        QString Text;
        // The text and the uid must both be filled before the look-up runs. Id and Text just
        // receive its output and are not used further.
        if (Header.Address.trimmed().isEmpty() || Header.AddressUid.isEmpty() ||
            !GetAddressByUid(Header.AddressUid, Id, Text))
            return TOrderField::Address;
    }
    if (Required.Payment > 0 && Header.Payment.trimmed().isEmpty())
        return TOrderField::Payment;
    // A contract setting above 0 works like address setting 2: a customer without contracts
    // passes.
    if (Required.Contract > 0 && CountContracts(Header.CustomerId) > 0) {
        int Id = 0;
        QString Text;
        if (Header.Contract.trimmed().isEmpty() || Header.ContractUid.isEmpty() ||
            !GetContractByUid(Header.ContractUid, Id, Text))
            return TOrderField::Contract;
    }
    if (Required.ShippingDate > 0 && Header.ShippingDate.trimmed().isEmpty())
        return TOrderField::ShippingDate;
    return TOrderField::None;
}

QString MissingFieldText(TOrderField Field)
{
    switch (Field) {
    case TOrderField::Shipping:
        return sChooseShipping.Text();
    case TOrderField::Address:
        return sChooseAddress.Text();
    case TOrderField::Payment:
        return sChoosePayment.Text();
    case TOrderField::Contract:
        return sChooseContract.Text();
    case TOrderField::ShippingDate:
        return sChooseDate.Text();
    case TOrderField::None:
        break;
    }
    return QString();
}

bool MissingFieldIsCleared(TOrderField Field)
{
    // These are the two fields that FirstMissingField looks up by uid.
    return Field == TOrderField::Address || Field == TOrderField::Contract;
}

TMoney SpendableBonuses(TMoney Balance, TMoney Amount)
{
    // With an amount of 300, a balance of 500 gives 300 and a balance of 200 gives 200. A negative
    // balance gives 0.
    return std::max<TMoney>(0, Balance >= Amount ? Amount : Balance);
}

bool BonusDebitRefused(TMoney Debit, TMoney Amount)
{
    // For an amount of 300 a debit of 200 is refused, while 0 and 300 pass. A partial sum from
    // SpendableBonuses is therefore refused here.
    return Debit > 0 && Debit < Amount;
}
