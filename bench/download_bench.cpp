// Download throughput over loopback: a 50 MB package fetched through THTTPDownloadFileThread, bounded as the update
// check bounds a package (its limit and first bytes), against plain libcurl fetching the same URL from the same
// exchange server into a file.
#include "ExchangeServer.h"
#include "core/uCurlHandle.h"
#include "core/uFreshen.h"
#include "core/uHttpRequest.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <curl/curl.h>

namespace
{

constexpr size_t PackageSize = 50 * 1024 * 1024;

struct TFixture {
    exchange::TExchangeServer Server;
    QTemporaryDir Dir;
    std::string Url;
    int DeviceId = 0;

    TFixture()
    {
        std::string Package(PackageSize, '\0');
        // The bytes vary but are the same on every run: index 0 gives 0, and index 1 gives
        // 2654435761 >> 13 = 324027, whose low byte is 187.
        for (size_t I = 0; I < Package.size(); ++I)
            Package[I] = static_cast<char>((I * 2654435761u) >> 13);
        // It begins as a zip archive, as the package downloads check.
        Package.replace(0, 4, "PK\x03\x04");
        Server.SetPackage("cpcatalog.zip", std::move(Package));
        Server.Start();
        DeviceId = Server.RegisterDevice("bench-uid", "WINDOWS");
        // The token is issued for this device and for the command joined to the file name, so the
        // name here, in the token text and in SetPackage must change together, and DeviceId must
        // be set first.
        Url = Server.EndpointUrl() +
              "/get_file_data&pass=demo-key&filename=cpcatalog.zip&dev_id=" + std::to_string(DeviceId) +
              "&dev_token=" + Server.TokenFor(DeviceId, "get_file_data_cpcatalog.zip");
    }
};

TFixture &Fixture()
{
    static TFixture Instance;
    return Instance;
}

size_t WriteToFile(char *Data, size_t Size, size_t Count, void *User)
{
    // fwrite returns whole items, so the product is in bytes. libcurl fails the transfer if the
    // result differs from what it offered, for example when 10 000 of 16 384 bytes were written.
    return std::fwrite(Data, Size, Count, static_cast<FILE *>(User)) * Size;
}

void BM_PlainLibcurl(benchmark::State &State)
{
    TFixture &F = Fixture();
    const QByteArray Target = F.Dir.filePath(QStringLiteral("curl.zip")).toLocal8Bit();
    for (auto _ : State) {
        FILE *File = std::fopen(Target.constData(), "wb");
        const TCurlEasy Handle(curl_easy_init());
        curl_easy_setopt(Handle, CURLOPT_URL, F.Url.c_str());
        curl_easy_setopt(Handle, CURLOPT_WRITEFUNCTION, &WriteToFile);
        curl_easy_setopt(Handle, CURLOPT_WRITEDATA, File);
        curl_easy_setopt(Handle, CURLOPT_PROXY, "");
        const CURLcode Result = curl_easy_perform(Handle);
        // Closing flushes the buffered tail, without which the size read below could fall short.
        // The size test also catches an HTTP error answer, which libcurl by itself reports as
        // CURLE_OK.
        std::fclose(File);
        if (Result != CURLE_OK || QFile(QString::fromLocal8Bit(Target)).size() != static_cast<qint64>(PackageSize))
            State.SkipWithError("libcurl download failed");
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * PackageSize));
}

void BM_DownloadFileThread(benchmark::State &State)
{
    TFixture &F = Fixture();
    const QString Target = F.Dir.filePath(QStringLiteral("thread.zip"));
    for (auto _ : State) {
        // -1 stands for not finished yet; progress calls leave it alone, and the wait below
        // watches for another status to replace it.
        int Final = -1;
        auto Request = std::make_unique<THTTPRequest>(QStringLiteral("GET"));
        Request->SetURL(QString::fromStdString(F.Url));
        Request->SetTimeout(10000);
        LimitPackageDownload(*Request);
        THTTPDownloadFileThread::Create(
            std::move(Request),
            [&Final](THTTPRequestThread *, THTTPRequest *, int &Status, qint64, qint64) {
                if (Status != THTTPRequestThread::StatusProgress)
                    Final = Status;
            },
            Target);
        WaitWhile([&Final] { return Final < 0; }, 1, 120000);
        if (Final != THTTPRequestThread::StatusSuccess || QFile(Target).size() != static_cast<qint64>(PackageSize))
            State.SkipWithError("download thread failed");
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * PackageSize));
}

BENCHMARK(BM_PlainLibcurl)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
// The download runs on its own thread, so the main thread's CPU time would leave it out; wall time
// sets the rate and the iteration count.
BENCHMARK(BM_DownloadFileThread)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    // Completion calls of the download thread need a main thread with an application object.
    QCoreApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the flags it knows; anything left ends the program with 1 before
    // the server is started.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
