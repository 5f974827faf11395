// Orders the exchange server receives ("order_create"): numbered in turn, kept as received for tests (and in the
// data folder's orders.json for the demo), an upload repeated with the same "order_uid" answered with the order it
// made the first time, and knobs for the faults of order sending.
#pragma once

#include <nlohmann/json.hpp>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace exchange
{

struct TLoggedRequest;

// One order as the server took it.
struct TReceivedOrder {
    long long OrderId = 0;
    std::string Number;
    std::string Uid;                 // the header's "order_uid"; empty when the upload carried none
    nlohmann::ordered_json Document; // the "jsondata" document
    int Uploads = 1;                 // uploads that carried this order (repeats included)
};

class TOrderStore
{
public:
    // Keeps the orders in FileName (read now when it exists, written after every new order); empty: memory only.
    void SetFile(const std::string &FileName);
    // The answer object of "order_create"; nothing when Entry's task is another one.
    std::optional<nlohmann::ordered_json> Answer(const TLoggedRequest &Entry);

    std::vector<TReceivedOrder> Orders() const;
    // Numbers are FirstNumber, FirstNumber + 1, ... (10001 unless set).
    void SetFirstNumber(long long Value);
    // Fault knob: new orders are given this number (and the id of the first order) instead of their own, as a
    // server that hands out a number twice; empty turns it off.
    void SetForcedNumber(const std::string &Number);
    void Clear();

private:
    void Save() const;

    mutable std::mutex FLock;
    std::string FFile;
    std::vector<TReceivedOrder> FOrders;
    long long FNextNumber = 10001;
    long long FNextId = 1;
    std::string FForcedNumber;
};

} // namespace exchange
