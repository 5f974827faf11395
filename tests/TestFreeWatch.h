// A picture whose pixels report when, and whether on the main thread, they are freed: for tests of what frees large
// pictures where.
#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QThread>
#include <atomic>
#include <vector>

class TFreeWatch
{
public:
    explicit TFreeWatch(int Side) : FSide(Side), FPixels(std::size_t(Side) * std::size_t(Side) * 4) {}
    TFreeWatch(const TFreeWatch &) = delete;
    TFreeWatch &operator=(const TFreeWatch &) = delete;

    // A Side x Side picture on the watched pixels; the watch must outlive every copy of it.
    QImage Picture()
    {
        return QImage(
            FPixels.data(), FSide, FSide, QImage::Format_RGB32,
            [](void *Info) {
                auto *Watch = static_cast<TFreeWatch *>(Info);
                Watch->OnMain = QThread::currentThread() == QCoreApplication::instance()->thread();
                Watch->Freed = true;
            },
            this);
    }

    std::atomic<bool> Freed{false};
    std::atomic<bool> OnMain{false};

private:
    int FSide;
    std::vector<uchar> FPixels;
};
