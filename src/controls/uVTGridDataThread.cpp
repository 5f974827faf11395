// The grid loading thread: the delayed start, reading the rows in stages, cancellation with the interruption of a
// running SQLite statement, and the list of running loads.
#include "controls/uVTGridDataThread.h"

#include "core/uCatalogUsers.h"
#include "core/uNativeSQLLite3.h"
#include "platform/uExceptionHandler.h"

#include <chrono>
#include <optional>
#include <sqlite3.h>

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
    std::vector<TVTGridNode>().swap(FOldNodes);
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
    auto planFields = [&] {
        fieldCount = defs->Count();
        types.clear();
        for (int i = 0; i < fieldCount; ++i)
            types.push_back(defs->Item(i).IsID ? -1 : defs->Item(i).DataType);
    };
    planFields();
    QString text;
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
        std::unique_ptr<TVTGridDataClass> row =
            FRowFactory ? FRowFactory(defs) : std::make_unique<TVTGridDataClass>(defs);
        row->ReserveValues(fieldCount);
        for (int i = 0; i < fieldCount; ++i) {
            switch (types[std::size_t(i)]) {
            case -1: {
                const qint32 id = query->AsInteger(i);
                row->AddInteger(id);
                row->SetID(id);
                break;
            }
            case NativeFieldType::Integer:
                row->AddInteger(query->AsInteger(i));
                break;
            case NativeFieldType::Float:
                row->AddDouble(query->AsFloat(i));
                break;
            case NativeFieldType::DateTime:
                row->AddDateTime(defs->Item(i).DateKind, query->AsFloat(i));
                break;
            default:
                query->AsString(i, text);
                row->AddString(std::move(text));
                text = QString();
            }
        }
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
