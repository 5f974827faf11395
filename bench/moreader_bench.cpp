// Reading a compiled translation file (MO) whose entries all name one long original text, against reading a file of
// the same size and the same number of entries whose originals are as many short texts of the same total length. The
// reader's work must follow the file's size, not the entries × the length of the string they share.
#include "../tests/TestMoFile.h"
#include "CoreBenchmarkMain.h"
#include "core/uPOFile.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace
{

constexpr int Entries = 8192;
constexpr int OriginalBytes = 256 * 1024;

// An MO file of Entries entries translated "t0", "t1", …: with Shared every original is one string of OriginalBytes
// letters, otherwise each entry has its own original of OriginalBytes / Entries letters.
QByteArray MoWithOriginals(bool Shared)
{
    QByteArray Strings;
    std::vector<TMoEntry> Table(Entries);
    const TMoPlace Long = Shared ? AddMoString(Strings, QByteArray(OriginalBytes, 'o')) : TMoPlace();
    const int Own = OriginalBytes / Entries;
    for (int I = 0; I < Entries; ++I) {
        const QByteArray Number = QByteArray::number(I);
        Table[size_t(I)].Original = Shared ? Long : AddMoString(Strings, QByteArray(Own - Number.size(), 'o') + Number);
    }
    for (int I = 0; I < Entries; ++I)
        Table[size_t(I)].Translation = AddMoString(Strings, "t" + QByteArray::number(I));
    return MoFile(Strings, Table);
}

void Read(benchmark::State &State, bool Shared)
{
    const QByteArray Data = MoWithOriginals(Shared);
    State.counters["file_kb"] = double(Data.size()) / 1024;
    for (auto _ : State) {
        const TMOFile File = TMOFile::FromData(Data, QStringLiteral("lang.en.mo"));
        benchmark::DoNotOptimize(File.Count());
    }
}

void BM_MoDistinctOriginals(benchmark::State &State)
{
    Read(State, false);
}

void BM_MoOneSharedOriginal(benchmark::State &State)
{
    Read(State, true);
}

BENCHMARK(BM_MoDistinctOriginals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoOneSharedOriginal)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunCoreBenchmarks(argc, argv);
}
