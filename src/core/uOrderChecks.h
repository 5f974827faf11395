// What the order window checks before it sends an order, without drawing: the header fields the settings require, in
// their fixed order, and the bonus rule (bonuses pay the whole order or nothing).
#pragma once

#include "core/uMoney.h"

#include <QString>

// The header as the order window holds it.
struct TOrderHeaderInput {
    int CustomerId = 0;
    QString Shipping;
    QString Address;
    QString AddressUid;
    QString Payment;
    QString Contract;
    QString ContractUid;
    QString ShippingDate;
};

// The settings that make fields required (above 0 required; the address: 1 own list, 2 the server's list).
struct TOrderRequirements {
    int Shipping = 0;
    int Address = 0;
    int Payment = 0;
    int Contract = 0;
    int ShippingDate = 0;

    // The settings of the application constants.
    static TOrderRequirements FromAppConst();
};

enum class TOrderField { None, Shipping, Address, Payment, Contract, ShippingDate };

// The first required field that is missing, in the order shipping method, delivery address, payment method, contract,
// shipping date. An address or contract is missing also when its uid names no stored address or contract; with the
// address setting 2 (or a contract) the customer must have at least one for it to be required.
TOrderField FirstMissingField(const TOrderHeaderInput &Header, const TOrderRequirements &Required);
// "Выберите способ доставки" and the others; empty for None.
QString MissingFieldText(TOrderField Field);
// True when the field is cleared when it fails (its text names nothing stored).
bool MissingFieldIsCleared(TOrderField Field);

// The bonuses the order may take: the whole amount when the balance covers it, else the balance.
TMoney SpendableBonuses(TMoney Balance, TMoney Amount);
// A debit above 0 that does not cover the whole amount is refused.
bool BonusDebitRefused(TMoney Debit, TMoney Amount);
