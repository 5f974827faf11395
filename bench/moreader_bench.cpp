// Reading a compiled translation file (MO) whose entries all name one long original text, against reading a file of
// the same size and the same number of entries whose originals are as many short texts of the same total length. The
// reader's work must follow the file's size, not the entries × the length of the string they share.
#include "CoreBenchmarkMain.h"
#include "core/uPOFile.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace
{

constexpr int Entries = 8192;
constexpr int OriginalBytes = 256 * 1024;

// An MO file (little-endian) of Entries entries translated "t0", "t1", …: with Shared every original is one string of
// OriginalBytes letters, otherwise each entry has its own original of OriginalBytes / Entries letters.
QByteArray MoFile(bool Shared)
{
    QByteArray Strings;
    std::vector<std::pair<quint32, quint32>> Originals, Translations;
    const int Own = OriginalBytes / Entries;
    if (Shared)
        Strings = QByteArray(OriginalBytes, 'o') + '\0';
    for (int I = 0; I < Entries; ++I) {
        if (Shared) {
            Originals.emplace_back(OriginalBytes, 0);
        } else {
            const QByteArray Number = QByteArray::number(I);
            Originals.emplace_back(Own, quint32(Strings.size()));
            Strings += QByteArray(Own - Number.size(), 'o') + Number + '\0';
        }
    }
    for (int I = 0; I < Entries; ++I) {
        const QByteArray Text = "t" + QByteArray::number(I);
        Translations.emplace_back(quint32(Text.size()), quint32(Strings.size()));
        Strings += Text + '\0';
    }
    const quint32 Header = 28, Tables = quint32(Entries) * 8, StringsAt = Header + 2 * Tables;
    QByteArray Data;
    const auto Put = [&](quint32 Value) {
        for (int I = 0; I < 4; ++I)
            Data += char((Value >> (8 * I)) & 0xFF);
    };
    for (const quint32 Value : {0x950412deU, 0U, quint32(Entries), Header, Header + Tables, 0U, 0U})
        Put(Value);
    for (const auto &Table : {Originals, Translations})
        for (const auto &[Size, Offset] : Table) {
            Put(Size);
            Put(StringsAt + Offset);
        }
    return Data + Strings;
}

void Read(benchmark::State &State, bool Shared)
{
    const QByteArray Data = MoFile(Shared);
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
