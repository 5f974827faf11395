// Waiting in tests for a condition that events bring about, running the event loop meanwhile.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <functional>

// Runs pending events until Condition holds or TimeoutMs pass; returns the condition's last value.
inline bool WaitUntil(const std::function<bool()> &Condition, int TimeoutMs = 10000)
{
    QDeadlineTimer deadline(TimeoutMs);
    while (!Condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}
