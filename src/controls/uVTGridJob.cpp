// The grid's sort and filter thread: the work, the hand-over of its result and stopping it.
#include "controls/uVTGridJob.h"

#include "core/uVTGridSort.h"
#include "platform/uExceptionHandler.h"

namespace
{

TThreadList<TVTGridRowJob *> &RunningJobs()
{
    static TThreadList<TVTGridRowJob *> jobs;
    return jobs;
}

} // namespace

TVTGridRowJob *TVTGridRowJob::Create(TVTGrid &Grid, std::vector<const TVTGridDataClass *> Rows, TWork Work)
{
    return Started(std::unique_ptr<TVTGridRowJob>(new TVTGridRowJob(Grid, std::move(Rows), std::move(Work))));
}

TVTGridRowJob::TVTGridRowJob(TVTGrid &Grid, std::vector<const TVTGridDataClass *> Rows, TWork Work)
    : FGrid(&Grid), FGuard(&Grid), FRows(std::move(Rows)), FWork(std::move(Work))
{
    SetFreeOnTerminate(true);
    OnTerminate = [](TThread &thread) {
        auto &self = static_cast<TVTGridRowJob &>(thread);
        if (self.FGrid)
            self.FGrid->RowJobEnded(self);
    };
    RunningJobs().Add(this);
}

TVTGridRowJob::~TVTGridRowJob()
{
    Terminate();
    WaitFor();
    RunningJobs().Remove(this);
}

void TVTGridRowJob::DoneReading()
{
    FReading->store(false);
}

void TVTGridRowJob::Stop()
{
    FStop.store(true);
    FGrid = nullptr;
    Terminate();
    // The work looks at the flag every few thousand rows, so this wait is short.
    const std::shared_ptr<std::atomic<bool>> reading = FReading;
    WaitWhile([reading] { return reading->load(); }, 1);
}

int TVTGridRowJob::RunningCount()
{
    return RunningJobs().Count();
}

void TVTGridRowJob::StopAll()
{
    {
        auto jobs = RunningJobs().Lock();
        for (TVTGridRowJob *job : *jobs) {
            job->FStop.store(true);
            job->Terminate();
        }
    }
    WaitWhile([] { return RunningCount() > 0; }, 10);
}

void TVTGridRowJob::Execute()
{
    TApply apply;
    try {
        if (!FStop.load())
            apply = FWork(*this);
    } catch (const EGridWorkStopped &) {
        apply = nullptr;
    } catch (...) {
        // A job that fails leaves the rows as they were.
        apply = nullptr;
    }
    DoneReading();
    FRows.clear();
    if (!apply || FStop.load())
        return;
    Synchronize(FGuard, [&] {
        if (!FStop.load() && FGrid && FGrid->FRowJob == this)
            apply(*FGrid);
    });
}
