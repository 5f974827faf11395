// A grid's loading thread: runs the owner's query, builds the row objects and hands the start, progress, done and
// error stages to the grid on the main thread. It works on a snapshot taken when it was created, so it never reads
// or writes the grid itself; a cancelled load stops at once and delivers nothing more.
#pragma once

#include "controls/uVTGrid.h"
#include "core/uVTGridSort.h"
#include "platform/uThread.h"

#include <QPointer>
#include <QString>
#include <atomic>
#include <memory>

class TVTGridDataThread : public TThread
{
public:
    // Takes the snapshot of Grid (main thread). Start() runs the load; the thread frees itself when it ends.
    TVTGridDataThread(TVTGrid &Grid, bool Append, int SelectID);
    ~TVTGridDataThread() override;

    // Stops the load: no stage is delivered any more, the delay is cut short and a running statement of an SQLite
    // query is interrupted. Detach also forgets the grid. Main thread.
    void Cancel(bool Detach);
    bool Cancelled() const { return FCancelled.load(std::memory_order_relaxed); }

    // The load's snapshot, readable on the loading thread (for the owner's query events).
    bool Append() const { return FAppend; }
    int SelectID() const { return FSelectID; }
    int IDViewPort() const { return FIDViewPort; }
    const QString &SQL() const { return FSQL; }
    const QString &GridName() const { return FGridName; }

    // Loads still running, and a way to stop them all (at shut-down, main thread): cancels every one and waits until
    // they have ended.
    static int RunningCount();
    static void StopAll();

    // How the rows of a fresh load are ordered when they reach the grid: by the grid's sort keys (none: as read); a
    // permutation of every row (first rows included) when the first rows were shown but the rest does not follow
    // them in the grid's order.
    struct TLoadOrder {
        std::vector<TVTGridSortKey> SortedBy;
        std::vector<int> Permutation;
    };

protected:
    void Execute() override;

private:
    friend class TVTGrid;

    TLoadOrder Order(std::vector<std::unique_ptr<TVTGridDataClass>> &Rows, const TVTGridSortKeys *FirstKeys,
                     const TVTGridDataDefs &Defs) const;

    void Read();
    // Delivers a stage: runs Stage on the main thread with the grid when this is still the grid's current load.
    bool Deliver(const std::function<void(TVTGrid &)> &Stage);
    void LoadFieldDefs(TNativeQuery &Query, TVTGridDataDefs &Defs) const;
    // Takes the rows out of the old nodes that this load can refill (in the order of their memory) and frees the rest.
    std::vector<std::unique_ptr<TVTGridDataClass>> TakeSpareRows();

    QPointer<TVTGrid> FGrid;
    TSyncGuard FGuard;
    std::atomic<bool> FCancelled{false};
    bool FAppend;
    int FSelectID;
    int FIDViewPort;
    bool FCheckSupport;
    bool FMultilines;
    bool FDelayOpen;
    QString FSQL;
    QString FGridName;
    std::shared_ptr<TVTGridDataDefs> FAppendDefs; // a copy of the grid's definitions for an append load
    QString FFloatFormat;
    // The grid's sort when the load started, and whether the statement reads the rows in it already, so that the
    // first rows may be shown before the rest is read.
    std::vector<TVTGridSortField> FSortFields;
    bool FFirstRowsAllowed = true;
    TVTGridRowFactory FRowFactory;
    TOnVTGridCreateNativeQuery FOnCreateNativeQuery;
    TOnVTGridNativeQuerySetParams FOnNativeQuerySetParams;
    std::vector<TVTGridNode> FOldNodes; // the rows the start stage took out of the grid, freed here
};
