// The exchange server on cpp-httplib: routing of the endpoint's tasks, device tokens, downloads with byte ranges,
// the request log and the fault knobs (see ExchangeServer.h).
#include "ExchangeServer.h"

#include "BuildConstants.h"
#include "ExchangeServerAccount.h"
#include "core/uDigest.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <httplib.h>

#include <algorithm>
#include <arpa/inet.h>
#include <charconv>
#include <chrono>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace exchange
{

// Serves the exchange endpoint over HTTP or HTTPS, including slow, stalled and cut answers on
// demand. Start binds the port and runs the listener in its own thread. Each request goes through
// Handle, which fills a log entry, applies the fault set for its task, asks Dispatch for the
// answer where no fault replaces it, and streams the result. Settings, stored files, devices,
// events and the log are shared between the caller and the request threads under FLock, and
// methods that take this lock are called only while it is not held. Stop ends running pauses
// before it joins the thread.
std::string MemberText(const nlohmann::ordered_json &Object, const char *Name)
{
    const auto Found = Object.find(Name);
    if (Found == Object.end())
        return {};
    if (Found->is_string())
        return Found->get<std::string>();
    if (Found->is_number())
        return Found->dump();
    return {};
}

namespace
{

using Json = nlohmann::ordered_json;

// A POST uses exactly this route and names its task in the form, while a GET appends the task, as
// in "update/exchange2/get_image".
constexpr char EndpointRoute[] = "update/exchange2";
constexpr char FormTypeHeader[] = "X-Exchange-Form-Type";
// Upper limit of one write without pacing. The stop flag is looked at between writes, so a large
// file does not hold up Stop for its whole length.
constexpr size_t DownloadPiece = 1024 * 1024;
// Ends a stall that nobody releases after two minutes, so that its request thread is not held
// forever.
constexpr int LongestStallMs = 120000;
// Product pictures within the data folder.
constexpr char ImageFolder[] = "images/product";

// Turns "%41" into "A". A broken escape such as "%4" or "%zz" is copied as it stands, and a plus
// sign stays a plus sign.
std::string PercentDecode(std::string_view Text)
{
    std::string Result;
    Result.reserve(Text.size());
    for (size_t I = 0; I < Text.size(); ++I) {
        unsigned Value = 0;
        // Both digits must lie within the text and both must be consumed: "%4z" stops after one
        // digit, so the end pointer differs and the percent sign is taken literally.
        if (Text[I] == '%' && I + 2 < Text.size() &&
            std::from_chars(Text.data() + I + 1, Text.data() + I + 3, Value, 16).ptr == Text.data() + I + 3) {
            Result += static_cast<char>(Value);
            // Skips the two digits, and the loop's own step skips the percent sign.
            I += 2;
        } else {
            Result += Text[I];
        }
    }
    return Result;
}

// Keeps the order and the duplicates of the parameters. "a=1&&b" gives a with "1" and b with an
// empty value, and the empty pair between them is dropped.
std::vector<TFormField> ParseQuery(std::string_view Query)
{
    std::vector<TFormField> Params;
    while (!Query.empty()) {
        const size_t Amp = Query.find('&');
        const std::string_view Pair = Query.substr(0, Amp);
        const size_t Eq = Pair.find('=');
        // Decoding comes after the splitting, so an escaped "&" or "=" inside a value does not cut
        // it.
        if (!Pair.empty())
            Params.push_back({PercentDecode(Pair.substr(0, Eq)),
                              Eq == std::string_view::npos ? std::string() : PercentDecode(Pair.substr(Eq + 1))});
        if (Amp == std::string_view::npos)
            break;
        Query.remove_prefix(Amp + 1);
    }
    return Params;
}

// The first of several equal names wins. A missing name and an empty value look the same to the
// caller.
std::string ValueOf(const std::vector<TFormField> &Fields, const std::string &Name)
{
    for (const TFormField &Field : Fields)
        if (Field.Name == Name)
            return Field.Value;
    return {};
}

// A plain file name: no folders, nothing hidden, nothing that leaves the folder.
bool IsPlainName(const std::string &Name)
{
    // The test for a leading dot also covers "." and "..". A zero byte is refused because system
    // calls would take the name as ending there.
    return !Name.empty() && Name.front() != '.' && Name.find_first_of("/\\:") == std::string::npos &&
           Name.find('\0') == std::string::npos;
}

// Null means that the path is not a readable regular file, while an empty file gives a pointer to
// an empty string. Callers rely on this to tell the two apart.
std::shared_ptr<const std::string> ReadWholeFile(const std::filesystem::path &Path)
{
    // With an error object the check returns false for a missing path instead of throwing.
    std::error_code Error;
    if (!std::filesystem::is_regular_file(Path, Error))
        return nullptr;
    std::ifstream In(Path, std::ios::binary);
    if (!In)
        return nullptr;
    auto Data = std::make_shared<std::string>();
    Data->assign(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
    return Data;
}

// Returns the port in host byte order, as the request reports it. Other address families give -1,
// which matches no real port.
int PortOf(const sockaddr_storage &Address)
{
    if (Address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in &>(Address).sin_port);
    if (Address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(Address).sin6_port);
    return -1;
}

// The server's socket of the connection a request came on; cpp-httplib does not hand it to handlers.
int FindConnectionSocket(int LocalPort, int RemotePort)
{
    // Looks through the process's own descriptors for the one whose two ports fit. A client in the
    // same process holds the same ports the other way round and so does not match.
    DIR *Folder = opendir("/proc/self/fd");
    if (!Folder)
        return -1;
    int Found = -1;
    while (const dirent *Entry = readdir(Folder)) {
        const int Fd = std::atoi(Entry->d_name);
        // Skips the standard streams and also "." and "..", for which atoi gives 0.
        if (Fd <= 2)
            continue;
        sockaddr_storage Local{}, Peer{};
        socklen_t LocalSize = sizeof(Local), PeerSize = sizeof(Peer);
        // The listening socket has the same local port but no peer, so getpeername fails and rules
        // it out.
        if (getsockname(Fd, reinterpret_cast<sockaddr *>(&Local), &LocalSize) == 0 &&
            getpeername(Fd, reinterpret_cast<sockaddr *>(&Peer), &PeerSize) == 0 && PortOf(Local) == LocalPort &&
            PortOf(Peer) == RemotePort) {
            Found = Fd;
            break;
        }
    }
    closedir(Folder);
    return Found;
}

// An unknown socket counts as still open, so a pause without one simply runs its time.
bool PeerClosed(int Socket)
{
    if (Socket < 0)
        return false;
    // The zero timeout makes this a mere look at the state. POLLRDHUP also reports a peer that has
    // closed only its sending side.
    pollfd Poll{Socket, POLLRDHUP, 0};
    return poll(&Poll, 1, 0) > 0 && (Poll.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

} // namespace

TServerOptions::TServerOptions() : TokenSeparator(BuildConstants::TokenSeparator) {}

std::vector<std::string> TLoggedRequest::FieldNames() const
{
    std::vector<std::string> Names;
    for (const TFormField &Field : Fields)
        Names.push_back(Field.Name);
    return Names;
}

std::string TLoggedRequest::Field(const std::string &Name) const
{
    return ValueOf(Fields, Name);
}

std::string TLoggedRequest::Param(const std::string &Name) const
{
    return ValueOf(QueryParams, Name);
}

// An answer on its way out: Offset and Length mark the part of Data to send. Data is shared, so a
// stored package is not copied, and it stays alive if the package is replaced during a download.
struct TExchangeServer::TAnswer {
    int Status = 200;
    std::string ContentType = "application/json; charset=utf-8";
    std::shared_ptr<const std::string> Data;
    size_t Offset = 0;
    size_t Length = 0;
    std::string ContentRange;

    static TAnswer Text(int Status, std::string Body, std::string ContentType)
    {
        TAnswer Answer;
        Answer.Status = Status;
        Answer.ContentType = std::move(ContentType);
        // Read before the body is moved away in the next statement.
        Answer.Length = Body.size();
        Answer.Data = std::make_shared<const std::string>(std::move(Body));
        return Answer;
    }
    // Bytes that are not UTF-8 (echoed from a request) become U+FFFD instead of failing the answer.
    static TAnswer Object(const Json &Value)
    {
        return Text(200, Value.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json; charset=utf-8");
    }
    // Task errors travel as status 200 with an "error_text" member, so a client has to look into
    // the body to see them.
    static TAnswer Error(const std::string &Message) { return Object(Json{{"error_text", Message}}); }
    // The trailing underscore is needed because a static function cannot share the name of the
    // Status member.
    static TAnswer Status_(int Status) { return Text(Status, std::string(), "text/plain"); }
};

TExchangeServer::TExchangeServer(TServerOptions Options) : FOptions(std::move(Options))
{
    if (!FOptions.DataDir.empty())
        FCustomers.LoadFile((std::filesystem::path(FOptions.DataDir) / "customers.json").string());
}

TExchangeServer::~TExchangeServer()
{
    Stop();
}

// Can be called again on a running server, which is stopped first. Returns the port in use, or
// throws when the certificate, the port or the listener fails.
int TExchangeServer::Start(const std::string &Host, int Port)
{
    Stop();
    // Stop leaves the flag set. Without this reset, pauses would end at once and downloads would
    // break off.
    FStopping = false;
    if (!FOptions.CertFile.empty() && !FOptions.KeyFile.empty()) {
        auto Secure = std::make_unique<httplib::SSLServer>(FOptions.CertFile.c_str(), FOptions.KeyFile.c_str());
        if (!Secure->is_valid())
            throw std::runtime_error("cannot load the certificate " + FOptions.CertFile);
        FServer = std::move(Secure);
    } else {
        FServer = std::make_unique<httplib::Server>();
    }
    // One request per connection, so a fault that cuts or stalls a connection cannot touch a later
    // request.
    FServer->set_keep_alive_max_count(1);
    FServer->set_pre_routing_handler([](const httplib::Request &Req, httplib::Response &) {
        // The server answers byte ranges itself (so it can also ignore them), and reads form bodies raw: the
        // library's own form parser keeps fields ordered by name, but the order the client sent them matters.
        auto &Writable = const_cast<httplib::Request &>(Req);
        Writable.ranges.clear();
        const auto Type = Writable.headers.find("Content-Type");
        if (Type != Writable.headers.end() && Type->second.rfind("multipart/form-data", 0) == 0) {
            // Copied first, because erasing the header makes the iterator and its text invalid.
            const std::string Original = Type->second;
            Writable.headers.erase(Type);
            Writable.headers.emplace("Content-Type", "application/octet-stream");
            Writable.headers.emplace(FormTypeHeader, Original);
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    FServer->Get(".*", [this](const httplib::Request &Req, httplib::Response &Res) { Handle(Req, Res, {}); });
    FServer->Post(".*",
                  [this](const httplib::Request &Req, httplib::Response &Res, const httplib::ContentReader &Reader) {
                      std::string Body;
                      // Gathers the whole body before Handle runs, since the form is parsed in one
                      // go.
                      Reader([&Body](const char *Data, size_t Size) {
                          Body.append(Data, Size);
                          return true;
                      });
                      Handle(Req, Res, Body);
                  });
    FHost = Host;
    // Port 0 lets the system pick a free one. Binding here and not in the thread makes the port
    // known to the caller and lets a failure be thrown from Start.
    FPort = Port == 0 ? FServer->bind_to_any_port(Host) : (FServer->bind_to_port(Host, Port) ? Port : -1);
    if (FPort <= 0) {
        FServer.reset();
        FPort = 0;
        throw std::runtime_error("cannot listen on " + Host + ":" + std::to_string(Port));
    }
    FThread = std::thread([this] { FServer->listen_after_bind(); });
    // Waits at most 500 steps of 10 ms, about five seconds, for the listener to run.
    for (int Step = 0; Step < 500 && !FServer->is_running(); ++Step)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!FServer->is_running()) {
        // Joins the thread and drops the server before the exception leaves, so that a later Start
        // begins afresh.
        Stop();
        throw std::runtime_error("the server did not start");
    }
    return FPort;
}

void TExchangeServer::Stop()
{
    // Set first, so that a request in a stall or a paced download gives up soon. Otherwise the
    // join below could wait for as long as the longest stall. The server is destroyed only after
    // the join, because the thread uses it. Repeated calls do no harm.
    FStopping = true;
    if (FServer)
        FServer->stop();
    if (FThread.joinable())
        FThread.join();
    FServer.reset();
}

std::string TExchangeServer::BaseUrl() const
{
    return (FOptions.CertFile.empty() ? "http://" : "https://") + FHost + ":" + std::to_string(FPort) + "/";
}

std::string TExchangeServer::EndpointUrl() const
{
    return BaseUrl() + "index.php?route=" + EndpointRoute;
}

void TExchangeServer::SetPackage(const std::string &Name, std::string Bytes)
{
    std::lock_guard Lock(FLock);
    // Only the pointer is replaced, so a download already running finishes with the bytes it began
    // with.
    FPackages[Name] = std::make_shared<const std::string>(std::move(Bytes));
}

void TExchangeServer::SetImage(const std::string &Name, std::string Bytes)
{
    std::lock_guard Lock(FLock);
    FImages[Name] = std::make_shared<const std::string>(std::move(Bytes));
}

void TExchangeServer::AddSyncEvent(nlohmann::ordered_json Event)
{
    std::lock_guard Lock(FLock);
    FSyncEvents.push_back(std::move(Event));
}

// The same pair of Uid and Type keeps its number but gets a new session, so tokens made from the
// earlier session no longer match.
int TExchangeServer::RegisterDevice(const std::string &Uid, const std::string &Type)
{
    const std::string Session = NewSession();
    std::lock_guard Lock(FLock);
    for (auto &[Id, Device] : FDevices)
        if (Device.Uid == Uid && Device.Type == Type) {
            Device.Session = Session;
            return Id;
        }
    const int Id = FNextDeviceId++;
    FDevices[Id] = TDevice{Uid, Type, Session};
    return Id;
}

std::string TExchangeServer::SessionOf(int DeviceId) const
{
    std::lock_guard Lock(FLock);
    const auto Found = FDevices.find(DeviceId);
    return Found == FDevices.end() ? std::string() : Found->second.Session;
}

// Hashes the session, uid, number, type and task key, joined by the separator. The key may include
// a file name, which ties a token to that one file. An unknown number still yields a hash, made
// from empty device values, so callers have to check the number separately.
std::string TExchangeServer::TokenFor(int DeviceId, const std::string &TaskKey) const
{
    std::lock_guard Lock(FLock);
    const auto Found = FDevices.find(DeviceId);
    const TDevice Device = Found == FDevices.end() ? TDevice{} : Found->second;
    const char Sep = FOptions.TokenSeparator;
    return Md5Hex(Device.Session + Sep + Device.Uid + Sep + std::to_string(DeviceId) + Sep + Device.Type + Sep +
                  TaskKey);
}

// The fault holds for each later request of the task until it is replaced or cleared. The name "*"
// applies to tasks without a fault of their own.
void TExchangeServer::SetFault(const std::string &Task, TFault Fault)
{
    std::lock_guard Lock(FLock);
    FFaults[Task] = std::move(Fault);
}

void TExchangeServer::ClearFaults()
{
    {
        std::lock_guard Lock(FLock);
        FFaults.clear();
        FIgnoreRange = false;
        FHashMode = THashMode::Normal;
        FPaceBytes = 0;
        FPaceMs = 0;
    }
    // Comes after the settings are reset, so a client that retries as soon as its stall ends meets
    // no fault. It takes no lock and stands outside the block.
    ReleaseStalls();
}

void TExchangeServer::SetIgnoreRange(bool Value)
{
    std::lock_guard Lock(FLock);
    FIgnoreRange = Value;
}

void TExchangeServer::SetHashMode(THashMode Mode)
{
    std::lock_guard Lock(FLock);
    FHashMode = Mode;
}

// Zero bytes switches pacing off. A download reads both values once at its start, so a change
// affects only later requests.
void TExchangeServer::SetPace(size_t ChunkBytes, int IntervalMs)
{
    std::lock_guard Lock(FLock);
    FPaceBytes = ChunkBytes;
    FPaceMs = IntervalMs;
}

void TExchangeServer::ReleaseStalls()
{
    // A counter instead of a flag: a stall ends when the number differs from the one its request
    // began with, so requests that come later can still stall.
    ++FStallGeneration;
}

std::vector<TLoggedRequest> TExchangeServer::Log() const
{
    std::lock_guard Lock(FLock);
    return FLog;
}

void TExchangeServer::ClearLog()
{
    std::lock_guard Lock(FLock);
    FLog.clear();
}

// Counts the entries since the last ClearLog, including those already there, and returns false
// when the time runs out first.
bool TExchangeServer::WaitForRequests(size_t Count, int TimeoutMs) const
{
    std::unique_lock Lock(FLock);
    return FLogChanged.wait_for(Lock, std::chrono::milliseconds(TimeoutMs), [&] { return FLog.size() >= Count; });
}

std::string TExchangeServer::Md5Hex(const std::string &Bytes)
{
    // The leading colons call the global function instead of this method itself. The raw view
    // copies nothing, which is fine because Bytes outlives the call.
    return ::Md5Hex(QByteArray::fromRawData(Bytes.data(), static_cast<qsizetype>(Bytes.size()))).toStdString();
}

std::string TExchangeServer::NewSession()
{
    const quint64 Random = QRandomGenerator::global()->generate64();
    // Gives "s" and 16 hex digits, padded with zeros: 0xab becomes "s00000000000000ab".
    return "s" + QByteArray::number(Random, 16).rightJustified(16, '0').toStdString();
}

void TExchangeServer::Handle(const httplib::Request &Req, httplib::Response &Res, const std::string &Body)
{
    // Taken first: a release of the stalls from here on also ends the stall of this request.
    const int Generation = FStallGeneration;
    TLoggedRequest Entry;
    Entry.Method = Req.method;
    Entry.Path = Req.path;
    // The target is used because it still holds the query as sent, from which ParseQuery keeps
    // order and duplicates.
    const size_t Question = Req.target.find('?');
    if (Question != std::string::npos)
        Entry.Query = Req.target.substr(Question + 1);
    Entry.QueryParams = ParseQuery(Entry.Query);
    // Prefers the type saved by the pre-routing handler, because the form's real type with its
    // boundary was moved there.
    Entry.ContentType =
        Req.has_header(FormTypeHeader) ? Req.get_header_value(FormTypeHeader) : Req.get_header_value("Content-Type");
    Entry.Range = Req.get_header_value("Range");
    Entry.UserAgent = Req.get_header_value("User-Agent");
    if (Entry.Method == "POST") {
        TMultipartForm Form = ParseMultipartForm(Body, BoundaryOf(Entry.ContentType));
        Entry.Fields = std::move(Form.Fields);
        Entry.FormWellFormed = Form.WellFormed;
        Entry.Task = Entry.Field("task");
    } else {
        const std::string Route = Entry.Param("route");
        const size_t Slash = Route.rfind('/');
        // "update/exchange2/get_file_data" gives "get_file_data". A route without a slash leaves
        // the task empty, and then only a "*" fault can normally apply.
        Entry.Task = Slash == std::string::npos ? std::string() : Route.substr(Slash + 1);
    }

    const TFault Fault = FaultFor(Entry.Task).value_or(TFault{});
    const bool NeedsSocket = Fault.Drop || Fault.Stall || Fault.DelayMs > 0;
    // The search walks through all descriptors, so it is done only for faults that watch or cut
    // the connection.
    const int Socket = NeedsSocket ? FindConnectionSocket(Req.local_port, Req.remote_port) : -1;
    if (Fault.DelayMs > 0)
        Pause(Fault.DelayMs, Socket);
    if (Fault.Drop) {
        // Zero in the log marks a request that was dropped without an answer.
        Entry.Status = 0;
        Record(std::move(Entry));
        // Shuts the connection down but leaves the descriptor open, since the library owns and
        // closes it. The status 500 below reaches the client only if no socket was found.
        if (Socket >= 0)
            shutdown(Socket, SHUT_RDWR);
        Res.status = 500;
        return;
    }

    TAnswer Answer;
    // A fault with a status or a body replaces the answer and skips Dispatch, so the task has no
    // effect: queued sync events, for example, stay queued. Delays, stalls and cuts let the task
    // run.
    if (Fault.Status != 0)
        Answer = TAnswer::Text(Fault.Status, Fault.Body.value_or(std::string()), "text/plain; charset=utf-8");
    else if (Fault.Body)
        Answer = TAnswer::Text(200, *Fault.Body, "text/plain; charset=utf-8");
    else
        Answer = Dispatch(Entry);
    Entry.Status = Answer.Status;
    // Recorded before the body goes out, so WaitForRequests may return while the download is still
    // running.
    Record(std::move(Entry));

    Res.status = Answer.Status;
    if (!Answer.ContentRange.empty())
        Res.set_header("Content-Range", Answer.ContentRange);
    // A cut at or beyond the end of the answer is no cut, and the answer goes out whole.
    const bool Cut = Fault.DropAfter && *Fault.DropAfter < Answer.Length;
    if (Answer.Length == 0 && !Fault.Stall) {
        Res.set_content(std::string(), Answer.ContentType.c_str());
        return;
    }
    // The number of bytes sent before the transfer stops. A stall takes precedence over a cut, and
    // without either it is the full length.
    size_t PaceBytes, StallAfter = Fault.Stall ? Fault.StallAfter : Cut ? *Fault.DropAfter : Answer.Length;
    int PaceMs;
    {
        std::lock_guard Lock(FLock);
        PaceBytes = FPaceBytes;
        PaceMs = FPaceMs;
    }
    // The library calls this after Handle has returned, so the lambda holds copies, including the
    // shared pointer to the data. The full length is announced even if fewer bytes will follow,
    // which lets the client notice the break.
    Res.set_content_provider(
        Answer.Length, Answer.ContentType,
        [this, Answer, PaceBytes, PaceMs, StallAfter, Cut, Socket, Generation](size_t Offset, size_t Length,
                                                                               httplib::DataSink &Sink) {
            if (Offset >= StallAfter) {
                // Headers (and the first bytes) are out; now nothing comes until the stall ends, or the connection
                // is cut at once.
                if (!Cut)
                    Pause(LongestStallMs, Socket, Generation);
                // Returning false makes the library give up the connection with the body
                // incomplete.
                return false;
            }
            // The first piece goes out without a wait, and the pace applies between pieces.
            if (PaceBytes > 0 && Offset > 0)
                Pause(PaceMs, -1);
            if (FStopping)
                return false;
            // With a pace of 1000, a length of 5000 and a stall after 2500, the pieces are 1000,
            // 1000 and 500 bytes, and the next call meets the stall. The check above keeps the
            // subtraction from wrapping.
            size_t Piece = std::min({Length, PaceBytes > 0 ? PaceBytes : DownloadPiece, StallAfter - Offset});
            // The library counts from the start of the answer, so for a byte range the offset
            // within the file is added.
            return Sink.write(Answer.Data->data() + Answer.Offset + Offset, Piece);
        });
}

std::optional<TFault> TExchangeServer::FaultFor(const std::string &Task) const
{
    std::lock_guard Lock(FLock);
    auto Found = FFaults.find(Task);
    if (Found == FFaults.end())
        Found = FFaults.find("*");
    return Found == FFaults.end() ? std::nullopt : std::optional<TFault>(Found->second);
}

void TExchangeServer::Record(TLoggedRequest Entry)
{
    {
        std::lock_guard Lock(FLock);
        FLog.push_back(std::move(Entry));
    }
    // Notified after the lock is released, so a woken waiter can take it at once.
    FLogChanged.notify_all();
}

// Sleeps in steps of 5 ms until the time is up, the server stops, the client leaves or the stalls
// are released. A negative StallGeneration ignores releases, and a negative Socket ignores the
// client.
void TExchangeServer::Pause(int Ms, int Socket, int StallGeneration) const
{
    const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
    while (std::chrono::steady_clock::now() < End && !FStopping &&
           !(StallGeneration >= 0 && FStallGeneration != StallGeneration) && !PeerClosed(Socket))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TExchangeServer::TAnswer TExchangeServer::Dispatch(const TLoggedRequest &Entry)
{
    const std::string Route = Entry.Param("route");
    // "/index.php" has 10 characters. The size test comes first because a shorter path would make
    // the subtraction wrap. Matching the end only also accepts the script in a subfolder.
    const bool AtEndpoint =
        Entry.Path.size() >= 10 && Entry.Path.compare(Entry.Path.size() - 10, 10, "/index.php") == 0;
    if (AtEndpoint && Entry.Method == "POST" && Route == EndpointRoute)
        return PostTask(Entry);
    // The added slash means that a GET on the bare route is not taken as a task.
    if (AtEndpoint && Entry.Method == "GET" && Route.rfind(std::string(EndpointRoute) + "/", 0) == 0)
        return GetTask(Entry);
    if (Entry.Method == "GET")
        if (auto Banner = FindBannerFile(Entry.Path))
            return FileAnswer(Entry, std::move(Banner));
    return TAnswer::Status_(404);
}

// Returns nothing when the device and token fit, and otherwise the text of the error.
std::optional<std::string> TExchangeServer::CheckDevice(const std::string &DeviceId, const std::string &Token,
                                                        const std::string &TaskKey) const
{
    int Id = 0;
    const auto Parsed = std::from_chars(DeviceId.data(), DeviceId.data() + DeviceId.size(), Id);
    {
        std::lock_guard Lock(FLock);
        // The whole text has to be a number, so "12x" is refused by the end pointer. The lock ends
        // with this block because TokenFor takes it again.
        if (Parsed.ec != std::errc() || Parsed.ptr != DeviceId.data() + DeviceId.size() || !FDevices.count(Id))
            return "Устройство не зарегистрировано";
    }
    if (Token != TokenFor(Id, TaskKey))
        return "Неверный токен устройства";
    return std::nullopt;
}

std::string TExchangeServer::HashOf(const std::string &Name) const
{
    const auto Data = FindPackage(Name);
    // An unknown package gives an empty hash, not an error.
    if (!Data)
        return {};
    std::string Hash = Md5Hex(*Data);
    std::lock_guard Lock(FLock);
    switch (FHashMode) {
    case THashMode::Normal:
        break;
    case THashMode::UpperCase:
        std::transform(Hash.begin(), Hash.end(), Hash.begin(), [](unsigned char C) { return std::toupper(C); });
        break;
    case THashMode::Wrong:
        // Hashing the hash gives a value of the right form that does not fit the package, so the
        // client's comparison fails and not its parsing.
        Hash = Md5Hex(Hash);
        break;
    case THashMode::Empty:
        Hash.clear();
        break;
    }
    return Hash;
}

TExchangeServer::TAnswer TExchangeServer::PostTask(const TLoggedRequest &Entry)
{
    // Comes before any task, so a wrong key changes nothing and learns nothing about devices.
    if (Entry.Field("pass") != FOptions.Key)
        return TAnswer::Error("Неверный ключ сервера");
    const std::string &Task = Entry.Task;
    const std::string DeviceId = Entry.Field("dev_id");
    const std::string Token = Entry.Field("dev_token");
    if (Task == "device_register") {
        const std::string Uid = Entry.Field("dev_uid");
        if (Uid.empty())
            return TAnswer::Error("Не указан идентификатор устройства");
        const int Id = RegisterDevice(Uid, Entry.Field("dev_type"));
        return TAnswer::Object(Json{{"device_id", Id}, {"session_id", SessionOf(Id)}});
    }
    if (Task == "get_session_token") {
        int Id = 0;
        std::from_chars(DeviceId.data(), DeviceId.data() + DeviceId.size(), Id);
        const std::string Session = NewSession();
        std::lock_guard Lock(FLock);
        const auto Found = FDevices.find(Id);
        if (Found == FDevices.end())
            return TAnswer::Error("Устройство не зарегистрировано");
        // Replaces the session of the known device, so its tokens have to be computed anew from
        // the returned value.
        Found->second.Session = Session;
        return TAnswer::Object(Json{{"session_id", Session}});
    }
    if (Task == "device_sync") {
        if (auto Error = CheckDevice(DeviceId, Token, "device_sync"))
            return TAnswer::Error(*Error);
        Json Events = Json::array();
        // Events are taken and the queue emptied under one lock, so each goes out once and one
        // added meanwhile waits for the next sync. A refused token returns earlier and leaves the
        // queue as it was.
        std::lock_guard Lock(FLock);
        for (Json &Event : FSyncEvents)
            Events.push_back(std::move(Event));
        FSyncEvents.clear();
        return TAnswer::Object(Json{{"sync_data", std::move(Events)}});
    }
    if (Task == "get_file_hash") {
        const std::string FileName = Entry.Field("filename");
        // The token key includes the file name, so a token made for one file does not fit another.
        if (auto Error = CheckDevice(DeviceId, Token, "get_file_hash_" + FileName))
            return TAnswer::Error(*Error);
        return TAnswer::Object(Json{{"hash", HashOf(FileName)}});
    }
    if (Task == "banners_list")
        return TAnswer::Object(BannerListAnswer());
    // Each of the following handlers returns nothing for a task it does not know, which passes the
    // request on to the next. Their order decides if two should know the same task.
    if (auto Answer = FOrders.Answer(Entry))
        return TAnswer::Object(*Answer);
    if (auto Answer = FCustomers.Answer(Entry))
        return TAnswer::Object(*Answer);
    if (auto Answer = FSupport.Answer(Entry, *this))
        return TAnswer::Object(*Answer);
    if (auto Answer = AccountAnswer(FCustomers, Entry))
        return TAnswer::Object(*Answer);
    return TAnswer::Error("Неизвестная задача: " + Task);
}

TExchangeServer::TAnswer TExchangeServer::GetTask(const TLoggedRequest &Entry)
{
    if (Entry.Param("pass") != FOptions.Key)
        return TAnswer::Status_(403);
    const std::string &Task = Entry.Task;
    const std::string DeviceId = Entry.Param("dev_id");
    const std::string Token = Entry.Param("dev_token");
    if (Task == "get_file_data") {
        const std::string FileName = Entry.Param("filename");
        // Here the reason is dropped in favour of a plain 403, since the client expects file bytes
        // and not a JSON error.
        if (CheckDevice(DeviceId, Token, "get_file_data_" + FileName))
            return TAnswer::Status_(403);
        auto Data = FindPackage(FileName);
        return Data ? FileAnswer(Entry, std::move(Data)) : TAnswer::Status_(404);
    }
    if (Task == "get_image_list") {
        if (auto Error = CheckDevice(DeviceId, Token, "get_image_list"))
            return TAnswer::Error(*Error);
        Json List = Json::object();
        for (const auto &[Name, Hash] : ImageList())
            List[Name] = Hash;
        return TAnswer::Object(Json{{"fileslist", std::move(List)}});
    }
    if (Task == "get_image") {
        auto Data = FindImage(Entry.Param("n"));
        if (!Data)
            return TAnswer::Status_(404);
        std::string Known = Entry.Param("md5");
        // Lets the client send its hash in either letter case.
        std::transform(Known.begin(), Known.end(), Known.begin(), [](unsigned char C) { return std::tolower(C); });
        // The client already has these bytes, so 304 spares the transfer. Without a hash the
        // picture is sent.
        if (!Known.empty() && Known == Md5Hex(*Data))
            return TAnswer::Status_(304);
        return FileAnswer(Entry, std::move(Data));
    }
    int SupportStatus = 0;
    // Data wins over the status. A status other than zero is the handler's own refusal, and zero
    // without data falls through to 404.
    if (auto Data = FSupport.File(Entry, *this, SupportStatus))
        return FileAnswer(Entry, std::move(Data));
    if (SupportStatus != 0)
        return TAnswer::Status_(SupportStatus);
    return TAnswer::Status_(404);
}

TExchangeServer::TAnswer TExchangeServer::FileAnswer(const TLoggedRequest &Entry,
                                                     std::shared_ptr<const std::string> Data)
{
    TAnswer Answer;
    Answer.ContentType = "application/octet-stream";
    // Read before the pointer is moved away in the next statement.
    Answer.Length = Data->size();
    Answer.Data = std::move(Data);
    bool IgnoreRange;
    {
        std::lock_guard Lock(FLock);
        IgnoreRange = FIgnoreRange;
    }
    // Only the form the client sends is honoured: "bytes=N-" or "bytes=N-M".
    constexpr std::string_view Prefix = "bytes=";
    const std::string_view Range = Entry.Range;
    if (IgnoreRange || Range.substr(0, Prefix.size()) != Prefix)
        return Answer;
    const std::string_view Spec = Range.substr(Prefix.size());
    // Last starts at the final byte, which serves "bytes=N-" as it is. An empty file needs the
    // zero, because its length minus one would wrap.
    size_t First = 0, Last = Answer.Length == 0 ? 0 : Answer.Length - 1;
    const auto FirstEnd = std::from_chars(Spec.data(), Spec.data() + Spec.size(), First);
    // "bytes=-500" has no first number and fails here, so the whole file goes out with status 200.
    if (FirstEnd.ec != std::errc() || FirstEnd.ptr == Spec.data() + Spec.size() || *FirstEnd.ptr != '-')
        return Answer;
    if (FirstEnd.ptr + 1 != Spec.data() + Spec.size())
        std::from_chars(FirstEnd.ptr + 1, Spec.data() + Spec.size(), Last);
    const std::string Total = std::to_string(Answer.Length);
    if (First >= Answer.Length || Last < First) {
        TAnswer Unsatisfiable = TAnswer::Status_(416);
        Unsatisfiable.ContentRange = "bytes */" + Total;
        return Unsatisfiable;
    }
    // With 10 bytes, "bytes=4-99" is clipped to byte 9, which gives a length of 6 and "bytes
    // 4-9/10".
    Last = std::min(Last, Answer.Length - 1);
    Answer.Status = 206;
    Answer.Offset = First;
    Answer.Length = Last - First + 1;
    Answer.ContentRange = "bytes " + std::to_string(First) + "-" + std::to_string(Last) + "/" + Total;
    return Answer;
}

// Bytes stored in memory win over a file of the same name in the data folder. The lock covers only
// the lookup, so reading from disk does not hold up other requests.
std::shared_ptr<const std::string>
TExchangeServer::FindFile(const std::map<std::string, std::shared_ptr<const std::string>> &Stored,
                          const std::string &Name, const char *SubFolder) const
{
    {
        std::lock_guard Lock(FLock);
        const auto Found = Stored.find(Name);
        if (Found != Stored.end())
            return Found->second;
    }
    // The name comes from the request and is joined to a path below, so it must be a plain one.
    // Stored names are only compared and need no such check.
    if (FOptions.DataDir.empty() || !IsPlainName(Name))
        return nullptr;
    return ReadWholeFile(std::filesystem::path(ContentDir()) / SubFolder / Name);
}

std::shared_ptr<const std::string> TExchangeServer::FindPackage(const std::string &Name) const
{
    return FindFile(FPackages, Name, "");
}

std::shared_ptr<const std::string> TExchangeServer::FindImage(const std::string &Name) const
{
    return FindFile(FImages, Name, ImageFolder);
}

std::map<std::string, std::string> TExchangeServer::ImageList() const
{
    std::map<std::string, std::string> List;
    if (!FOptions.DataDir.empty()) {
        std::error_code Error;
        const auto Folder = std::filesystem::path(ContentDir()) / ImageFolder;
        // With the error object a missing folder gives an empty loop instead of an exception.
        for (const auto &Item : std::filesystem::directory_iterator(Folder, Error)) {
            const std::string Name = Item.path().filename().string();
            // Leaves out the list file that lies beside the pictures, along with hidden files,
            // which FindImage would refuse to read as well.
            if (Name == "fileslist.crc" || !IsPlainName(Name))
                continue;
            if (const auto Data = ReadWholeFile(Item.path()))
                List[Name] = Md5Hex(*Data);
        }
    }
    std::lock_guard Lock(FLock);
    // Overwrites entries read from disk, in line with FindImage, so that a listed hash fits the
    // bytes that get_image sends.
    for (const auto &[Name, Data] : FImages)
        List[Name] = Md5Hex(*Data);
    return List;
}

} // namespace exchange
