// The grid loading thread: the delayed start, reading the rows in stages, cancellation with the interruption of a
// running SQLite statement, and the list of running loads.
#include "controls/uVTGridDataThread.h"

#include "core/uCatalogUsers.h"
#include "core/uNativeSQLLite3.h"
#include "platform/uExceptionHandler.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <sqlite3.h>
#include <typeinfo>

namespace
{

// The rows a fresh load shows before it has read the rest: more than any screen holds.
constexpr int FirstStageRows = 200;

TThreadList<TVTGridDataThread *> &RunningLoads()
{
    static TThreadList<TVTGridDataThread *> loads;
    return loads;
}

// Lets SQLite stop a statement of the load's own connection once the load is cancelled, also inside a long first
// step (sorting, grouping).
void InterruptOnCancel(TNativeQuery &Query, std::atomic<bool> &Cancelled)
{
    auto *sqlite = dynamic_cast<TNativeQuerySqlite3 *>(&Query);
    if (!sqlite || !sqlite->Handle())
        return;
    sqlite3_progress_handler(
        sqlite->Handle(), 1000,
        [](void *flag) { return static_cast<std::atomic<bool> *>(flag)->load(std::memory_order_relaxed) ? 1 : 0; },
        &Cancelled);
}

// Closes and frees the query in every case.
struct TQueryCloser {
    std::unique_ptr<TNativeQuery> &Query;
    ~TQueryCloser()
    {
        if (!Query)
            return;
        try {
            Query->Close();
        } catch (...) {
        }
        Query.reset();
    }
};

} // namespace

TVTGridDataThread::TVTGridDataThread(TVTGrid &Grid, bool Append, int SelectID)
    : FGrid(&Grid), FGuard(&Grid), FAppend(Append), FSelectID(SelectID), FIDViewPort(Grid.IDViewPort()),
      FCheckSupport(Grid.CheckSupport()), FDelayOpen(Grid.DelayOpen()), FSQL(Grid.SQL()), FGridName(Grid.objectName()),
      FFloatFormat(Grid.FloatFormat()), FRowFactory(Grid.RowFactory), FOnCreateNativeQuery(Grid.OnCreateNativeQuery),
      FOnNativeQuerySetParams(Grid.OnNativeQuerySetParams)
{
    if (Append && Grid.FieldDefs())
        FAppendDefs = std::make_shared<TVTGridDataDefs>(*Grid.FieldDefs());
    SetFreeOnTerminate(true);
    OnTerminate = [](TThread &thread) {
        auto &self = static_cast<TVTGridDataThread &>(thread);
        // A load the grid cancelled was already forgotten; one stopped otherwise is forgotten here.
        if (self.FGrid)
            self.FGrid->LoadEnded(self);
    };
    RunningLoads().Add(this);
}

TVTGridDataThread::~TVTGridDataThread()
{
    Terminate();
    WaitFor();
    RunningLoads().Remove(this);
}

void TVTGridDataThread::Cancel(bool Detach)
{
    FCancelled.store(true);
    if (Detach)
        FGrid = nullptr;
    Terminate();
}

int TVTGridDataThread::RunningCount()
{
    return RunningLoads().Count();
}

void TVTGridDataThread::StopAll()
{
    {
        auto loads = RunningLoads().Lock();
        for (TVTGridDataThread *load : *loads)
            load->FCancelled.store(true);
        for (TVTGridDataThread *load : *loads)
            load->Terminate();
    }
    WaitWhile([] { return RunningCount() > 0; }, 10);
}

bool TVTGridDataThread::Deliver(const std::function<void(TVTGrid &)> &Stage)
{
    if (Cancelled())
        return false;
    bool delivered = false;
    Synchronize(FGuard, [&] {
        if (Cancelled() || !FGrid || FGrid->DataThread() != this)
            return;
        delivered = true;
        Stage(*FGrid);
    });
    return delivered;
}

void TVTGridDataThread::Execute()
{
    if (!Cancelled() && !Terminated() && FDelayOpen)
        Sleep(200);
    if (Cancelled() || Terminated())
        return;
    try {
        Read();
    } catch (...) {
        const QString message = ExceptionMessage(std::current_exception());
        Deliver([&](TVTGrid &grid) { grid.LoadFailed(*this, message); });
    }
}

void TVTGridDataThread::LoadFieldDefs(TNativeQuery &Query, TVTGridDataDefs &Defs) const
{
    for (int i = 0; i < Query.FieldCount(); ++i)
        AddResultFieldDef(Defs, Query.FieldName(i), Query.FieldType(i), quint8(Query.FieldDateKind(i)));
}

void TVTGridDataThread::Read()
{
    if (!Deliver([&](TVTGrid &grid) { grid.LoadStarted(*this); }))
        return;
    // The rows the grid showed before are refilled by this load's rows, so a reload reuses their memory (values and
    // text buffers) instead of handing it back and taking it again; those left over go once the rows are delivered.
    std::vector<std::unique_ptr<TVTGridDataClass>> spare = TakeSpareRows();
    std::shared_ptr<TVTGridDataDefs> defs = FAppendDefs ? FAppendDefs : std::make_shared<TVTGridDataDefs>();
    defs->SetFloatFormat(FFloatFormat);

    // Declared before the query, so the catalog is let go only once the query is closed.
    std::optional<TCatalogUse> catalogUse;
    std::unique_ptr<TNativeQuery> query;
    TQueryCloser closer{query};
    if (FOnCreateNativeQuery)
        FOnCreateNativeQuery(*this, query);
    if (!query)
        return;
    // A database load may read the catalog (directly or attached): a catalog installation cancels it before it
    // replaces the file, and a load that starts during the installation waits for the new catalog.
    if (dynamic_cast<TNativeQuerySqlite3 *>(query.get()))
        catalogUse.emplace([this] {
            FCancelled.store(true);
            Terminate();
        });

    std::vector<std::unique_ptr<TVTGridDataClass>> rows;
    rows.reserve(spare.size());
    std::size_t nextSpare = 0;
    using TClock = std::chrono::steady_clock;
    auto lastProgress = TClock::now();
    if (Cancelled())
        return;
    query->Prepare(FSQL);
    InterruptOnCancel(*query, FCancelled);
    if (FOnNativeQuerySetParams)
        FOnNativeQuerySetParams(*this, *query);
    if (Cancelled())
        return;
    query->Open();

    int count = 0;
    int fieldCount = defs->Count();
    std::vector<int> types;
    // Texts that the rows of a field repeat are held once.
    std::vector<TGridTextPool> pools;
    TGridRowBuilder builder;
    QString text;
    auto planFields = [&] {
        fieldCount = defs->Count();
        types.clear();
        for (int i = 0; i < fieldCount; ++i)
            types.push_back(defs->Item(i).IsID ? -1 : defs->Item(i).DataType);
        pools = std::vector<TGridTextPool>(std::size_t(fieldCount));
    };
    planFields();
    while (!query->Eof()) {
        if (fieldCount == 0) {
            LoadFieldDefs(*query, *defs);
            planFields();
            if (fieldCount == 0)
                break;
        }
        if ((count & 127) == 0 && TClock::now() - lastProgress >= std::chrono::milliseconds(100)) {
            const int reported = count;
            Deliver([&](TVTGrid &grid) { grid.LoadProgress(*this, reported); });
            lastProgress = TClock::now();
        }
        if (Cancelled())
            return;
        ++count;
        std::unique_ptr<TVTGridDataClass> row;
        if (nextSpare < spare.size()) {
            row = std::move(spare[nextSpare++]);
            row->Restart(defs);
        } else
            row = FRowFactory ? FRowFactory(defs) : std::make_unique<TVTGridDataClass>(defs);
        builder.Begin(fieldCount);
        for (int i = 0; i < fieldCount; ++i) {
            switch (types[std::size_t(i)]) {
            case -1: {
                const qint32 id = query->AsInteger(i);
                builder.SetInteger(i, id);
                row->SetID(id);
                break;
            }
            case NativeFieldType::Integer:
                builder.SetInteger(i, query->AsInteger(i));
                break;
            case NativeFieldType::Float:
                builder.SetFloat(i, query->AsFloat(i));
                break;
            case NativeFieldType::DateTime:
                builder.SetDateTime(i, defs->Item(i).DateKind, query->AsFloat(i));
                break;
            default:
                query->AsString(i, text);
                if (TGridSharedText *shared = pools[std::size_t(i)].Find(text))
                    builder.SetSharedText(i, shared);
                else
                    builder.SetText(i, text);
            }
        }
        row->SetValues(builder.Finish());
        rows.push_back(std::move(row));
        query->Next();
        // A long fresh load shows its first rows at once; the rest follows with the done stage.
        if (count == FirstStageRows && !FAppend && !query->Eof() && !Cancelled()) {
            Deliver([&](TVTGrid &grid) { grid.LoadFirstRows(*this, std::move(rows), defs); });
            rows.clear();
            lastProgress = TClock::now();
        }
    }
    if (defs->Count() == 0 && !Cancelled())
        LoadFieldDefs(*query, *defs);
    const int checkIndex = FCheckSupport ? defs->IndexByName(QStringLiteral("check_state")) : -1;
    const bool noMorePages = FAppend && count == 0;
    if (Cancelled())
        return;
    Deliver([&](TVTGrid &grid) { grid.LoadDone(*this, std::move(rows), defs, checkIndex, noMorePages); });
}

std::vector<std::unique_ptr<TVTGridDataClass>> TVTGridDataThread::TakeSpareRows()
{
    std::vector<std::unique_ptr<TVTGridDataClass>> spare;
    // Only plain rows: an owner's row class may hold more than the values.
    if (!FRowFactory) {
        spare.reserve(FOldNodes.size());
        for (TVTGridNode &node : FOldNodes)
            if (node.Data && typeid(*node.Data) == typeid(TVTGridDataClass))
                spare.push_back(std::move(node.Data));
        // In the order of their memory, which is the order they were read in first: rows that a sort moved around
        // are refilled so that the rows of the new load follow each other in memory again.
        std::sort(spare.begin(), spare.end(),
                  [](const auto &a, const auto &b) { return std::less<const TVTGridDataClass *>()(a.get(), b.get()); });
    }
    std::vector<TVTGridNode>().swap(FOldNodes);
    return spare;
}
