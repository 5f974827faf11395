// Benchmark of the picture update's comparison over 20 000 pictures: reading the names the catalog's products use,
// the server's list and "fileslist.crc" (missing, so every picture is hashed), and deciding what to fetch, against
// md5sum over the same files.
#include "CoreBenchmarkMain.h"
#include "core/uAppEnv.h"
#include "core/uDigest.h"
#include "core/uNativeSQLLite3.h"
#include "core/uPictureList.h"
#include "core/uSqliteHandle.h"
#include "platform/uFileSave.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace
{

constexpr int PictureCount = 20000;

struct TPictures {
    QString Folder;
    QString CatalogFile;
    QStringList Names;
    nlohmann::ordered_json Answer; // the server's picture list, listing every picture as it is
};

// Pictures of 4 to 24 KB (the size of the catalog's JPEG pictures), a catalog whose products name them with their
// digests, and the server's list; made once for the whole run.
const TPictures &Pictures()
{
    static QTemporaryDir Dir;
    static const TPictures Result = [] {
        TPictures P;
        P.Folder = Dir.filePath("images/product/");
        P.CatalogFile = Dir.filePath("catalog.sqlite3");
        QDir().mkpath(P.Folder);
        QRandomGenerator Random(20000);
        nlohmann::ordered_json List = nlohmann::ordered_json::object();
        sqlite3 *Opened = nullptr;
        sqlite3_open(QFile::encodeName(P.CatalogFile).constData(), &Opened);
        const TSqliteConnection Db(Opened);
        sqlite3_exec(Db, "BEGIN; CREATE TABLE products (_id INTEGER PRIMARY KEY, fimages TEXT NOT NULL DEFAULT '')",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt *Compiled = nullptr;
        sqlite3_prepare_v2(Db, "INSERT INTO products (_id, fimages) VALUES (?, ?)", -1, &Compiled, nullptr);
        const TSqliteStatement Insert(Compiled);
        for (int I = 1; I <= PictureCount; ++I) {
            QByteArray Data(int(Random.bounded(1024, 6144)) * 4, Qt::Uninitialized);
            Random.fillRange(reinterpret_cast<quint32 *>(Data.data()), Data.size() / 4);
            const QString Name = QString("%1.jpg").arg(100000 + I);
            WriteFileAtomically(P.Folder + Name, Data);
            const QString Md5 = Md5Hex(Data);
            P.Names << Name;
            List[Name.toStdString()] = Md5.toStdString();
            const QByteArray Images = (Name + "|" + Md5).toUtf8();
            sqlite3_bind_int(Insert, 1, I);
            sqlite3_bind_text(Insert, 2, Images.constData(), int(Images.size()), SQLITE_TRANSIENT);
            sqlite3_step(Insert);
            sqlite3_reset(Insert);
        }
        sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr);
        P.Answer = nlohmann::ordered_json{{"fileslist", std::move(List)}};
        return P;
    }();
    return Result;
}

void BM_ComparePictureList(benchmark::State &State)
{
    const TPictures &P = Pictures();
    qsizetype Pending = 0;
    for (auto _ : State) {
        TNativeQuerySqlite3 Query(P.CatalogFile, TSqliteOpenMode::ReadOnly);
        const QStringList Names = ProductPictureNames(Query);
        TCrcMap CrcMap = LoadCrcMap(P.Folder + "fileslist.crc");
        TServerPictureList Server = ServerPictureList(P.Answer);
        bool Changed = false;
        Pending = PicturesToFetch(Names, Server, CrcMap, P.Folder, Changed).size();
        if (!Changed || CrcMap.size() != PictureCount) {
            State.SkipWithError("not every picture was hashed");
            break;
        }
    }
    State.counters["pending"] = double(Pending);
}

void BM_Md5sumBaseline(benchmark::State &State)
{
    const TPictures &P = Pictures();
    for (auto _ : State) {
        QProcess Md5sum;
        Md5sum.setWorkingDirectory(P.Folder);
        Md5sum.setStandardOutputFile(QProcess::nullDevice());
        Md5sum.start("md5sum", P.Names);
        if (!Md5sum.waitForFinished(-1) || Md5sum.exitCode() != 0) {
            State.SkipWithError("md5sum failed");
            break;
        }
    }
}

BENCHMARK(BM_ComparePictureList)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Md5sumBaseline)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    return RunCoreBenchmarks(argc, argv);
}
