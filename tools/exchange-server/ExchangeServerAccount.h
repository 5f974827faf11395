// The exchange server's registration and password recovery tasks ("customer_register", "customer_forgotten"),
// answered from and into its customers.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>

namespace exchange
{

class TCustomerStore;
struct TLoggedRequest;

// The answer object of a registration or recovery request; nothing for any other task. A registration adds an
// active customer with the next free id and the sent contact data; an e-mail that is already registered, or a
// missing e-mail or password, is refused. A recovery answers with "success_msg" for a known e-mail.
std::optional<nlohmann::ordered_json> AccountAnswer(TCustomerStore &Customers, const TLoggedRequest &Entry);

} // namespace exchange
