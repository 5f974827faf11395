// A sort or a filter of a large grid on a thread of its own, so that the window answers while it works. The job reads
// the grid's rows only until its work says it is done with them, and the grid stops it before any of its rows
// changes or goes; its result reaches the grid on the main thread, and only while it is still the grid's current
// job.
#pragma once

#include "controls/uVTGrid.h"
#include "platform/uThread.h"

#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class TVTGridRowJob : public TThread
{
public:
    // The step that brings the work's result to the grid, run on the main thread (null: nothing to bring).
    using TApply = std::function<void(TVTGrid &)>;
    // The work, on the job's thread.
    using TWork = std::function<TApply(TVTGridRowJob &)>;

    // Made and started on the main thread; the thread frees itself when it ends.
    static TVTGridRowJob *Create(TVTGrid &Grid, std::vector<const TVTGridDataClass *> Rows, TWork Work);
    ~TVTGridRowJob() override;

    // The grid's rows in node order; readable by the work until it calls DoneReading.
    const std::vector<const TVTGridDataClass *> &Rows() const { return FRows; }
    // The flag the work's loops look at (they raise EGridWorkStopped once it is set).
    const std::atomic<bool> *StopFlag() const { return &FStop; }
    // The work reads no row from here on.
    void DoneReading();

    // Stops the job (main thread): once this returns it reads no row, and its result is dropped.
    void Stop();

    // Jobs still running, and a way to stop them all at shut-down (main thread).
    static int RunningCount();
    static void StopAll();

protected:
    void Execute() override;

private:
    TVTGridRowJob(TVTGrid &Grid, std::vector<const TVTGridDataClass *> Rows, TWork Work);

    QPointer<TVTGrid> FGrid;
    TSyncGuard FGuard;
    std::vector<const TVTGridDataClass *> FRows;
    TWork FWork;
    std::atomic<bool> FStop{false};
    // Set while the work may read rows; shared, so that a waiting Stop outlives a job freed meanwhile.
    std::shared_ptr<std::atomic<bool>> FReading = std::make_shared<std::atomic<bool>>(true);
};
