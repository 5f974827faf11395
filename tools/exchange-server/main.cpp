// exchange-server: serves the demo catalog's package and pictures (as make-demo-catalog writes them) on
// 127.0.0.1 until SIGINT or SIGTERM.
#include "ExchangeServer.h"
#include "ExchangeServerBanners.h"
#include "ExchangeServerUpdate.h"

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

// Runs the server from the command line: reads the options, picks the key, fills the server from
// the data folder, starts it and then waits for signals. The order matters, because the signals
// are blocked before the server object exists and the data is loaded before Start, so the first
// request already finds it. The exit code is 2 for bad arguments, 1 when starting fails and 0
// after help or a normal stop.
constexpr int DefaultPort = 8765;

void PrintHelp()
{
    std::printf("Usage: exchange-server [--port P] [--data DIR] [--key KEY] [--host HOST] [--offer-update]\n"
                "\n"
                "Serves the exchange endpoint http://HOST:P/index.php?route=update/exchange2 for the catalog client.\n"
                "  --port P    port to listen on (default %d; 0: any free port, shown in the first line)\n"
                "  --data DIR  folder written by make-demo-catalog --out DIR (default: the current folder):\n"
                "              DIR/cpcatalog.zip is the catalog package (its hash is the file's MD5),\n"
                "              DIR/images/product/* are the product pictures,\n"
                "              DIR/orders.json keeps the orders received (numbered on from the last one)\n"
                "              DIR/customers.json holds the customers and dealers of the account tasks\n"
                "  --key KEY   the server key every request must carry as \"pass\"; when not given, the value\n"
                "              \"pass\" of DIR/server.json is used if that file exists, else \"demo-key\"\n"
                "  --host HOST address to listen on (default 127.0.0.1)\n"
                "  --offer-update  offer the newer catalog of DIR/update/ (its package and pictures); the signal\n"
                "              SIGUSR1 switches between the two catalogs while the server runs\n"
                "The events of DIR/server.json (\"sync_events\") go to the first device that synchronises.\n"
                "Ticket receivers, news items and order files come from DIR/support.json.\n"
                "Devices and sessions are kept in memory only.\n",
                DefaultPort);
}

// The key of DIR/server.json ({"pass": "..."}); empty when the file is missing or has none.
std::string KeyFromDataDir(const std::string &Dir)
{
    std::ifstream In(std::filesystem::path(Dir) / "server.json");
    // A missing file is normal and passes silently, while a file that exists without a usable key
    // is reported on stderr.
    if (!In)
        return {};
    // Parsing with exceptions off turns malformed text into a discarded value, so it ends in the
    // same message as a missing "pass".
    const auto Config = nlohmann::json::parse(In, nullptr, false);
    if (Config.is_object() && Config.contains("pass") && Config["pass"].is_string())
        return Config["pass"].get<std::string>();
    std::fprintf(stderr, "exchange-server: server.json has no text \"pass\"; ignored\n");
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    int Port = DefaultPort;
    std::string Host = "127.0.0.1", DataDir = ".", Key;
    bool OfferUpdate = false;
    for (int I = 1; I < argc; ++I) {
        const std::string Arg = argv[I];
        // An option given last without its value matches none of the branches that need one and is
        // reported as incomplete. The next argument is taken as it stands, even if it starts with
        // "--".
        const bool HasValue = I + 1 < argc;
        if (Arg == "--help" || Arg == "-h") {
            PrintHelp();
            return 0;
        } else if (Arg == "--port" && HasValue) {
            const std::string Value = argv[++I];
            // At most five digits keep stoi within int. "99999" passes here and is refused by the
            // range check after the loop, while "80a" becomes -1 and is refused there too.
            const bool Digits =
                !Value.empty() && Value.size() <= 5 && Value.find_first_not_of("0123456789") == Value.npos;
            Port = Digits ? std::stoi(Value) : -1;
        } else if (Arg == "--data" && HasValue) {
            DataDir = argv[++I];
        } else if (Arg == "--key" && HasValue) {
            Key = argv[++I];
        } else if (Arg == "--host" && HasValue) {
            Host = argv[++I];
        } else if (Arg == "--offer-update") {
            OfferUpdate = true;
        } else {
            std::fprintf(stderr, "exchange-server: unknown or incomplete argument \"%s\" (see --help)\n", Arg.c_str());
            return 2;
        }
    }
    if (Port < 0 || Port > 65535) {
        std::fprintf(stderr, "exchange-server: bad port\n");
        return 2;
    }

    exchange::TServerOptions Options;
    Options.DataDir = DataDir;
    // The command line wins over server.json, and when neither gives a key, Options.Key keeps the
    // default it was built with.
    if (Key.empty())
        Key = KeyFromDataDir(DataDir);
    if (!Key.empty())
        Options.Key = Key;

    // The signals are taken by sigwait below; every thread started from here on inherits the blocked mask.
    sigset_t Signals;
    sigemptyset(&Signals);
    sigaddset(&Signals, SIGINT);
    sigaddset(&Signals, SIGTERM);
    sigaddset(&Signals, SIGUSR1);
    // Blocking also keeps the default action from running: an unblocked SIGUSR1 would end the
    // process instead of switching catalogs.
    pthread_sigmask(SIG_BLOCK, &Signals, nullptr);

    exchange::TExchangeServer Server(Options);
    Server.SetOfferUpdate(OfferUpdate);
    // Queued before the events of support.json, which LoadFile adds a few lines further down.
    exchange::LoadDemoSyncEvents(Server, DataDir);
    exchange::LoadDemoBanners(Server, DataDir);
    Server.Orders().SetFile((std::filesystem::path(DataDir) / "orders.json").string());
    // The result is not used, so the server also starts without a support.json.
    Server.Support().LoadFile((std::filesystem::path(DataDir) / "support.json").string(), Server);
    try {
        // Start reports failure by throwing, so the address line below is printed only once it has
        // returned.
        Server.Start(Host, Port);
    } catch (const std::exception &Error) {
        std::fprintf(stderr, "exchange-server: %s\n", Error.what());
        return 1;
    }
    std::printf("exchange-server: %s serving %s\n", Server.EndpointUrl().c_str(), DataDir.c_str());
    // Output to a pipe is buffered in full, so without the flush a program waiting for this line
    // to learn the port would not see it yet.
    std::fflush(stdout);

    int Signal = 0;
    // SIGUSR1 keeps the loop going; SIGINT, SIGTERM or a failing sigwait ends it and leads to
    // Stop.
    while (sigwait(&Signals, &Signal) == 0 && Signal == SIGUSR1) {
        // The switch happens on the main thread as ordinary code, not inside a signal handler, so
        // calling the server and printf is allowed here.
        Server.SetOfferUpdate(!Server.OfferUpdate());
        std::printf("exchange-server: offering the %s catalog\n", Server.OfferUpdate() ? "newer" : "first");
        std::fflush(stdout);
    }
    std::printf("exchange-server: stopping\n");
    Server.Stop();
    return 0;
}
