// The exchange server's registration and recovery tasks (see ExchangeServerAccount.h).
#include "ExchangeServerAccount.h"

#include "ExchangeServer.h"
#include "ExchangeServerCustomer.h"

namespace exchange
{

using Json = nlohmann::ordered_json;

// Answers account recovery and registration requests from the customer store, and returns no value
// for any other task. Recovery only looks the e-mail up. Registration checks the input, takes the
// next id, builds and stores a record, then answers with that same record and its id as text.
std::optional<Json> AccountAnswer(TCustomerStore &Customers, const TLoggedRequest &Entry)
{
    if (Entry.Task == "customer_forgotten") {
        const std::string Email = Entry.Field("email");
        // The empty check comes first because FindByEmail would match an empty e-mail to a
        // customer whose record has none.
        if (Email.empty() || !Customers.FindByEmail(Email))
            return Json{{"error_msg", "Пользователь с таким email не найден"}};
        return Json{{"success_msg", "Новый пароль отправлен на " + Email}};
    }
    if (Entry.Task != "customer_register")
        return std::nullopt;
    const std::string Email = Entry.Field("email");
    const std::string Password = Entry.Field("password");
    if (Email.empty() || Password.empty())
        return Json{{"error_msg", "Не указан email или пароль"}};
    if (Customers.FindByEmail(Email))
        return Json{{"error_msg", "Пользователь с таким email уже зарегистрирован"}};
    const long long Id = Customers.NextCustomerId();
    char Number[32];
    // Pads the id to at least four digits: 7 gives C-0007, 12345 gives C-12345.
    std::snprintf(Number, sizeof Number, "C-%04lld", Id);
    Json Record = {{"number", Number},
                   {"name", Entry.Field("name")},
                   {"email", Email},
                   {"city", Entry.Field("city")},
                   {"phone", Entry.Field("phone")},
                   {"company", Entry.Field("company")},
                   {"inn", Entry.Field("inn")},
                   {"price_type", "FPRICE"},
                   {"state_type", "fstate"},
                   {"discount_value", "0"},
                   {"bonuses_value", "0"},
                   {"catalog_variant", "0"},
                   {"right_locked", "0"},
                   {"pricing", ""},
                   {"last_message", ""}};
    // The password sits beside the nested record, so answers built from the record do not carry
    // it. Record is copied here because the answer below moves from it.
    Customers.AddCustomer(Json{{"customer_id", Id}, {"password", Password}, {"dealer_id", 0}, {"customer", Record}});
    return Json{{"customer_id", std::to_string(Id)}, {"customer", std::move(Record)}};
}

} // namespace exchange
