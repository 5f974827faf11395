// The grid loading thread: the delayed start, reading the rows in stages, cancellation with the interruption of a
// running SQLite statement, and the list of running loads.
#include "controls/uVTGridDataThread.h"

#include "core/uCatalogUsers.h"
#include "core/uNativeSQLLite3.h"
#include "core/uVTGridSort.h"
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
      FCheckSupport(Grid.CheckSupport()), FMultilines(Grid.Multilines()), FDelayOpen(Grid.DelayOpen()),
      FSQL(Grid.SQL()), FGridName(Grid.objectName()), FFloatFormat(Grid.FloatFormat()), FRowFactory(Grid.RowFactory),
      FOnCreateNativeQuery(Grid.OnCreateNativeQuery), FOnNativeQuerySetParams(Grid.OnNativeQuerySetParams)
{
    if (!Append) {
        FSortFields = Grid.ViewSortFields();
        FFirstRowsAllowed = Grid.StatementSortsAs(FSortFields);
    }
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
    } catch (const EGridWorkStopped &) {
        // Cancelled while it ordered the rows.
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

namespace
{

// Turns the query's current row into row objects: the value kinds planned once from the field definitions, the
// repeated texts of each field shared, the rows of the previous list refilled while they last.
class TRowReader
{
public:
    TRowReader(std::shared_ptr<TVTGridDataDefs> Defs, std::vector<std::unique_ptr<TVTGridDataClass>> Spare,
               const TVTGridRowFactory &Factory)
        : FDefs(std::move(Defs)), FSpare(std::move(Spare)), FFactory(Factory)
    {
        Plan();
    }

    int FieldCount() const { return int(FTypes.size()); }
    // Plans the kinds of the values from the definitions (again once they were built from the query).
    void Plan()
    {
        FTypes.clear();
        for (int i = 0; i < FDefs->Count(); ++i)
            FTypes.push_back(FDefs->Item(i).IsID ? -1 : FDefs->Item(i).DataType);
        FPools = std::vector<TGridTextPool>(FTypes.size());
    }
    std::size_t SpareCount() const { return FSpare.size(); }

    std::unique_ptr<TVTGridDataClass> Read(TNativeQuery &Query)
    {
        std::unique_ptr<TVTGridDataClass> row;
        if (FNextSpare < FSpare.size()) {
            row = std::move(FSpare[FNextSpare++]);
            row->Restart(FDefs);
        } else
            row = FFactory ? FFactory(FDefs) : std::make_unique<TVTGridDataClass>(FDefs);
        FBuilder.Begin(FieldCount());
        for (int i = 0; i < FieldCount(); ++i)
            ReadValue(Query, *row, i);
        // The old block of a refilled row goes here, so the new rows take the memory the old ones leave.
        row->SetValues(FBuilder.Finish());
        return row;
    }

private:
    void ReadValue(TNativeQuery &Query, TVTGridDataClass &Row, int Index)
    {
        switch (FTypes[std::size_t(Index)]) {
        case -1: {
            const qint32 id = Query.AsInteger(Index);
            FBuilder.SetInteger(Index, id);
            Row.SetID(id);
            break;
        }
        case NativeFieldType::Integer:
            FBuilder.SetInteger(Index, Query.AsInteger(Index));
            break;
        case NativeFieldType::Float:
            FBuilder.SetFloat(Index, Query.AsFloat(Index));
            break;
        case NativeFieldType::DateTime:
            FBuilder.SetDateTime(Index, FDefs->Item(Index).DateKind, Query.AsFloat(Index));
            break;
        default:
            Query.AsString(Index, FText);
            if (TGridSharedText *shared = FPools[std::size_t(Index)].Find(FText))
                FBuilder.SetSharedText(Index, shared);
            else
                FBuilder.SetText(Index, FText);
        }
    }

    std::shared_ptr<TVTGridDataDefs> FDefs;
    std::vector<std::unique_ptr<TVTGridDataClass>> FSpare;
    std::size_t FNextSpare = 0;
    const TVTGridRowFactory &FFactory;
    std::vector<int> FTypes;
    std::vector<TGridTextPool> FPools;
    TGridRowBuilder FBuilder;
    QString FText;
};

std::vector<const TVTGridDataClass *> ConstRows(const std::vector<std::unique_ptr<TVTGridDataClass>> &Rows)
{
    std::vector<const TVTGridDataClass *> rows;
    rows.reserve(Rows.size());
    for (const auto &row : Rows)
        rows.push_back(row.get());
    return rows;
}

} // namespace

void TVTGridDataThread::Read()
{
    if (!Deliver([&](TVTGrid &grid) { grid.LoadStarted(*this); }))
        return;
    std::shared_ptr<TVTGridDataDefs> defs = FAppendDefs ? FAppendDefs : std::make_shared<TVTGridDataDefs>();
    defs->SetFloatFormat(FFloatFormat);
    // The rows the grid showed before are refilled by this load's rows, so a reload takes the memory they leave
    // instead of growing; those left over go once the rows are delivered.
    TRowReader reader(defs, TakeSpareRows(), FRowFactory);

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
    rows.reserve(reader.SpareCount());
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
    // The keys of the rows shown first, when the first rows were shown before the rest was read.
    std::optional<TVTGridSortKeys> firstKeys;
    while (!query->Eof()) {
        if (reader.FieldCount() == 0) {
            LoadFieldDefs(*query, *defs);
            reader.Plan();
            if (reader.FieldCount() == 0)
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
        rows.push_back(reader.Read(*query));
        query->Next();
        // A long fresh load shows its first rows at once when they come in the order the grid shows them; the rest
        // follows with the done stage.
        if (count == FirstStageRows && FFirstRowsAllowed && !FAppend && !query->Eof() && !Cancelled()) {
            firstKeys = GridMakeSortKeys(ConstRows(rows), GridSortKeysOf(FSortFields, *defs));
            Deliver([&](TVTGrid &grid) { grid.LoadFirstRows(*this, std::move(rows), defs, firstKeys->Keys); });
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
    TLoadOrder order = Order(rows, firstKeys ? &*firstKeys : nullptr, *defs);
    if (Cancelled())
        return;
    // The nodes are made here, so that the grid takes them in one step; the rows shown first keep their places.
    const std::size_t placeholders = firstKeys ? firstKeys->RowCount : 0;
    std::vector<TVTGridNode> nodes(placeholders + rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        TVTGridNode &node = nodes[placeholders + i];
        node.Data = std::move(rows[i]);
        node.Initialized = true;
        node.MultiLine = FMultilines;
    }
    std::vector<std::unique_ptr<TVTGridDataClass>>().swap(rows);
    Deliver([&](TVTGrid &grid) {
        grid.LoadDone(*this, std::move(nodes), placeholders, defs, checkIndex, noMorePages, std::move(order.SortedBy),
                      std::move(order.Permutation));
    });
}

TVTGridDataThread::TLoadOrder TVTGridDataThread::Order(std::vector<std::unique_ptr<TVTGridDataClass>> &Rows,
                                                       const TVTGridSortKeys *FirstKeys,
                                                       const TVTGridDataDefs &Defs) const
{
    TLoadOrder order;
    if (FAppend)
        return order;
    order.SortedBy = GridSortKeysOf(FSortFields, Defs);
    if (order.SortedBy.empty())
        return order;
    const std::vector<const TVTGridDataClass *> rows = ConstRows(Rows);
    if (!FirstKeys) {
        // The rows were held back: they reach the grid in its order.
        if (GridRowsInOrderBy(rows, order.SortedBy, &FCancelled))
            return order;
        const std::vector<int> sorted = GridSortOrder(GridMakeSortKeys(rows, order.SortedBy, &FCancelled), &FCancelled);
        std::vector<std::unique_ptr<TVTGridDataClass>> ordered;
        ordered.reserve(Rows.size());
        for (const int from : sorted)
            ordered.push_back(std::move(Rows[std::size_t(from)]));
        Rows.swap(ordered);
        return order;
    }
    // The first rows are shown already: the rest must follow them; where the statement's order differs from the
    // grid's after all, the grid puts every row in its place.
    bool inOrder = GridRowsInOrderBy(rows, order.SortedBy, &FCancelled);
    for (std::size_t i = 1; inOrder && i < FirstKeys->RowCount; ++i)
        inOrder = CompareGridSortKeys(*FirstKeys, i - 1, *FirstKeys, i) <= 0;
    if (inOrder && !rows.empty() && FirstKeys->RowCount > 0) {
        const TVTGridSortKeys next = GridMakeSortKeys({rows.front()}, order.SortedBy);
        inOrder = CompareGridSortKeys(*FirstKeys, FirstKeys->RowCount - 1, next, 0) <= 0;
    }
    if (inOrder)
        return order;
    TVTGridSortKeys all = *FirstKeys;
    AppendGridSortKeys(all, GridMakeSortKeys(rows, order.SortedBy, &FCancelled));
    order.Permutation = GridSortOrder(std::move(all), &FCancelled);
    return order;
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
