// The supplier's exchange server as the client meets it: device session, synchronisation, package and picture
// downloads, with a request log and fault knobs for tests; runs in-process or as the exchange-server program.
#pragma once

#include "ExchangeServerCustomer.h"
#include "ExchangeServerOrders.h"
#include "ExchangeServerSupport.h"
#include "MultipartForm.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib
{
class Server;
struct Request;
struct Response;
class ContentReader;
} // namespace httplib

namespace exchange
{

// A member of a JSON object as text: strings as they are, numbers written out, anything else (or none) empty.
std::string MemberText(const nlohmann::ordered_json &Object, const char *Name);

// One request as the server received it.
struct TLoggedRequest {
    std::string Method;
    std::string Path;
    std::string Query;                   // raw query text
    std::vector<TFormField> QueryParams; // decoded, in order
    std::vector<TFormField> Fields;      // multipart form fields, in body order
    bool FormWellFormed = false;         // the body framing is exactly the client's
    std::string ContentType;
    std::string Range;
    std::string UserAgent;
    std::string Task; // "task" field of a POST, last route element of a GET
    int Status = 0;   // status answered; 0 when the connection was dropped

    std::vector<std::string> FieldNames() const;
    std::string Field(const std::string &Name) const;
    std::string Param(const std::string &Name) const;
};

// A fault that the server applies to every request of one task ("*": every task).
struct TFault {
    int DelayMs = 0;                 // wait before answering
    bool Drop = false;               // close the connection without any answer
    int Status = 0;                  // answer with this status (and Reason) instead
    std::optional<std::string> Body; // answer this raw body (with Status, or 200)
    bool Stall = false;              // send the headers and StallAfter body bytes, then nothing
    size_t StallAfter = 0;
    std::optional<size_t> DropAfter; // send the headers and this many body bytes, then close the connection
};

// How get_file_hash reports a package's MD5.
enum class THashMode { Normal, UpperCase, Wrong, Empty };

struct TServerOptions {
    std::string Key = "demo-key"; // the "pass" every request must carry
    std::string DataDir;          // cpcatalog.zip and images/product/* are served from here when set
    char TokenSeparator;          // separator of the device token; the build's value by default
    std::string CertFile;         // with KeyFile: serve https with this certificate (PEM)
    std::string KeyFile;
    TServerOptions();
};

class TExchangeServer
{
public:
    explicit TExchangeServer(TServerOptions Options = {});
    ~TExchangeServer();
    TExchangeServer(const TExchangeServer &) = delete;
    TExchangeServer &operator=(const TExchangeServer &) = delete;

    // Listens on Host at Port (0: any free port) and returns the port; throws std::runtime_error on failure.
    int Start(const std::string &Host = "127.0.0.1", int Port = 0);
    void Stop();
    int Port() const { return FPort; }
    std::string BaseUrl() const;     // "http://host:port/" ("https://..." with a certificate)
    std::string EndpointUrl() const; // BaseUrl() + "index.php?route=update/exchange2"

    // Content served besides the data folder's files.
    void SetPackage(const std::string &Name, std::string Bytes);
    void SetImage(const std::string &Name, std::string Bytes);
    // Events handed out once, to the next device_sync.
    void AddSyncEvent(nlohmann::ordered_json Event);
    // Banners (ExchangeServerBanners.cpp): the rows banners_list answers, and banner pictures served at their
    // "file_name" besides the data folder's "banners" folder.
    void SetBanners(nlohmann::ordered_json Rows);
    void SetBannerFile(const std::string &Name, std::string Bytes);
    // The demo's newer catalog: when on, the package and the pictures come from the data folder's "update" folder
    // (when it exists) instead of the data folder itself (ExchangeServerUpdate.cpp).
    void SetOfferUpdate(bool Value);
    bool OfferUpdate() const;

    // Devices: registration as device_register does it, and the token the server expects.
    int RegisterDevice(const std::string &Uid, const std::string &Type);
    std::string SessionOf(int DeviceId) const;
    std::string TokenFor(int DeviceId, const std::string &TaskKey) const;

    // Orders received by "order_create" (ExchangeServerOrders.cpp).
    TOrderStore &Orders() { return FOrders; }
    // Customers and dealers of the account tasks; at start those of the data folder's customers.json.
    TCustomerStore &Customers() { return FCustomers; }
    // Tickets, news and order files (ExchangeServerSupport.cpp).
    TSupportStore &Support() { return FSupport; }

    // Fault knobs.
    void SetFault(const std::string &Task, TFault Fault);
    void ClearFaults();
    void SetIgnoreRange(bool Value);
    void SetHashMode(THashMode Mode);
    // Downloads go out in pieces of ChunkBytes with IntervalMs pauses (0: at full speed).
    void SetPace(size_t ChunkBytes, int IntervalMs);
    // Ends every stall now (stopping the server does so too).
    void ReleaseStalls();

    std::vector<TLoggedRequest> Log() const;
    void ClearLog();
    // Waits until at least Count requests were answered (or dropped); false after TimeoutMs.
    bool WaitForRequests(size_t Count, int TimeoutMs) const;

    static std::string Md5Hex(const std::string &Bytes);

private:
    struct TDevice {
        std::string Uid;
        std::string Type;
        std::string Session;
    };
    struct TAnswer;

    void Handle(const httplib::Request &Req, httplib::Response &Res, const std::string &Body);
    TAnswer Dispatch(const TLoggedRequest &Entry);
    TAnswer PostTask(const TLoggedRequest &Entry);
    TAnswer GetTask(const TLoggedRequest &Entry);
    TAnswer FileAnswer(const TLoggedRequest &Entry, std::shared_ptr<const std::string> Data);
    // Why a device-bound request is refused (unknown device, wrong token); nothing when it may pass.
    std::optional<std::string> CheckDevice(const std::string &DeviceId, const std::string &Token,
                                           const std::string &TaskKey) const;
    // The package's MD5 as get_file_hash reports it under the hash mode; empty when there is no package.
    std::string HashOf(const std::string &Name) const;
    // A file given to the server in Stored, else the plain-named file of SubFolder of the data folder; nullptr when
    // neither has it.
    std::shared_ptr<const std::string> FindFile(const std::map<std::string, std::shared_ptr<const std::string>> &Stored,
                                                const std::string &Name, const char *SubFolder) const;
    std::shared_ptr<const std::string> FindPackage(const std::string &Name) const;
    std::shared_ptr<const std::string> FindImage(const std::string &Name) const;
    std::map<std::string, std::string> ImageList() const;
    // The folder the package and the pictures are served from: the data folder or its "update" folder.
    std::string ContentDir() const;
    std::optional<TFault> FaultFor(const std::string &Task) const;
    void Record(TLoggedRequest Entry);
    // Sleeps up to Ms, ending early when the server stops, the peer on Socket (-1: none) has gone, or - for a stall,
    // given the stall generation current when its request came - the stalls were released since.
    void Pause(int Ms, int Socket, int StallGeneration = -1) const;
    std::string NewSession();
    nlohmann::ordered_json BannerListAnswer() const;
    // The banner picture a GET of Path asks for ("/banners/" + a plain name); nullptr when it is none.
    std::shared_ptr<const std::string> FindBannerFile(const std::string &Path) const;

    TServerOptions FOptions;
    std::unique_ptr<httplib::Server> FServer;
    std::thread FThread;
    std::string FHost;
    int FPort = 0;

    mutable std::mutex FLock;
    mutable std::condition_variable FLogChanged;
    std::vector<TLoggedRequest> FLog;
    std::map<int, TDevice> FDevices;
    int FNextDeviceId = 1;
    std::map<std::string, std::shared_ptr<const std::string>> FPackages;
    std::map<std::string, std::shared_ptr<const std::string>> FImages;
    std::vector<nlohmann::ordered_json> FSyncEvents;
    nlohmann::ordered_json FBanners = nlohmann::ordered_json::array();
    std::map<std::string, std::shared_ptr<const std::string>> FBannerFiles;
    std::map<std::string, TFault> FFaults;
    bool FIgnoreRange = false;
    THashMode FHashMode = THashMode::Normal;
    size_t FPaceBytes = 0;
    int FPaceMs = 0;
    TOrderStore FOrders;
    TCustomerStore FCustomers;
    TSupportStore FSupport;
    std::atomic<bool> FStopping{false};
    std::atomic<bool> FOfferUpdate{false};
    std::atomic<int> FStallGeneration{0};
};

} // namespace exchange
