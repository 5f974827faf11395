// Benchmark of the product picture frame: moving the focus through 200 products with pictures on disk (1600 x 1200
// photos), one product every 30 ms, while the main thread's longest stall is measured; against the time to scale one
// such picture into the slider, measured in the same run. The pictures are decoded and scaled on the loader's
// thread, so the longest stall should stay within two such scalings. The move is made five times and each step's
// stall is the median of the five; the longest single stall, the turns over the limit and the same figures for the
// event loop with the frame left alone are reported beside it: on a shared machine they show what the machine causes.
#include "DemoCatalog.h"
#include "WidgetBenchmarkMain.h"
#include "app/frames/uFrameProductImage.h"
#include "controls/usImageSlider.h"
#include "core/uAppEnv.h"
#include "core/uConst.h"
#include "core/uImageSliderLayout.h"
#include "core/uLocalQuery.h"
#include "core/uNativeSQLLite3.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <functional>

namespace
{

constexpr int Products = 200;
constexpr int FocusStepMs = 30;
const QSize FrameSize(320, 260);

struct TProduct {
    int Id;
    QString Number;
    QString Pictures;
};

const std::vector<TProduct> &Catalog()
{
    static QTemporaryDir Dir;
    static const std::vector<TProduct> List = [] {
        TDemoCatalogOptions Options;
        Options.Products = Products;
        Options.PictureProducts = Products;
        Options.WritePackage = false;
        Options.WriteClient = false;
        Options.WriteUpdate = false;
        BuildDemoCatalog(Dir.path(), Options);
        InitAppEnv(Dir.path());
        AppConst->LoadLocalConst();
        AppConst->LoadCatalogConst();
        AppConst->SetImageDownloadMode(0);
        std::vector<TProduct> Result;
        auto Query = NewCatalogQuery();
        Query->SetSQL("select _id, fnumber, fimages from products where fimages<>'' order by _id");
        Query->Open();
        for (; !Query->Eof(); Query->Next())
            Result.push_back({Query->AsInteger(0), Query->AsString(1), Query->AsString(2)});
        // Product photos as suppliers send them (1600 x 1200 JPEG) in place of the demo's small drawings.
        QImage Photo(1600, 1200, QImage::Format_RGB32);
        QPainter Painter(&Photo);
        QLinearGradient Gradient(0, 0, 1600, 1200);
        Gradient.setColorAt(0, QColor(30, 90, 200));
        Gradient.setColorAt(1, QColor(240, 220, 120));
        Painter.fillRect(Photo.rect(), Gradient);
        Painter.setPen(Qt::white);
        for (int i = 0; i < 60; ++i)
            Painter.drawEllipse(QPoint(40 + i * 25, 600 + (i % 7) * 40), 90, 70);
        Painter.end();
        QByteArray Bytes;
        QBuffer Buffer(&Bytes);
        Buffer.open(QIODevice::WriteOnly);
        Photo.save(&Buffer, "JPEG", 90);
        for (const TProduct &Product : Result)
            for (int Index = 1; Index <= 3; ++Index) {
                const QString File = GetProductImageFile(Product.Number, Index, Product.Pictures, true, true);
                QFile Out(File);
                if (!File.isEmpty() && Out.open(QIODevice::WriteOnly))
                    Out.write(Bytes);
            }
        return Result;
    }();
    return List;
}

// The first picture of the first product, as the slider of the frame shows it large.
QImage FirstPicture(QSize &Target)
{
    const TProduct &Product = Catalog().front();
    const QString File = GetProductImageFile(Product.Number, 1, Product.Pictures, true, true);
    QImage Picture(File);
    const TSliderLayout Layout =
        SliderLayout(FrameSize, 3, TsImageSlider::DefaultPreviewSize, TsImageSlider::DefaultPreviewSize);
    Target = FitPicture(Picture.size(), Layout.PictureArea, true).size();
    return Picture;
}

double ThreadMs()
{
    timespec Now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
    return double(Now.tv_sec) * 1e3 + double(Now.tv_nsec) / 1e6;
}

double ScaleMs()
{
    QSize Target;
    const QImage Picture = FirstPicture(Target);
    std::vector<double> Times;
    for (int i = 0; i < 21; ++i) {
        QElapsedTimer Clock;
        Clock.start();
        const QImage Scaled = Picture.scaled(Target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(Scaled.constBits());
        Times.push_back(double(Clock.nsecsElapsed()) / 1e6);
    }
    std::nth_element(Times.begin(), Times.begin() + 10, Times.end());
    return Times[10];
}

// Baseline: one picture scaled to the slider's picture area with the best resampling.
void BM_ScaleOnePicture(benchmark::State &State)
{
    QSize Target;
    const QImage Picture = FirstPicture(Target);
    for (auto _ : State) {
        const QImage Scaled = Picture.scaled(Target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(Scaled.constBits());
    }
    State.counters["width"] = Target.width();
    State.counters["height"] = Target.height();
}
BENCHMARK(BM_ScaleOnePicture)->Unit(benchmark::kMillisecond);

// One pass of Steps steps of 30 ms, Step(i) called at the start of each, and then while Busy() holds: for each step the
// longest time the event loop did not turn, and how many turns took longer than Limit. A turn is measured as
// main-thread processor time between two turns of the event loop: what the thread was kept busy with, without the
// time the shared machine gave to other programs.
struct TStallPass {
    std::vector<double> Longest; // per step, ms
    int OverLimit = 0;
};

TStallPass StallPass(int Steps, double Limit, const std::function<void(int)> &Step, const std::function<bool()> &Busy)
{
    TStallPass Pass;
    Pass.Longest.assign(std::size_t(Steps), 0.0);
    std::size_t Current = 0;
    double Last = ThreadMs();
    QTimer Tick;
    Tick.setInterval(0);
    QObject::connect(&Tick, &QTimer::timeout, [&] {
        const double Now = ThreadMs();
        Pass.Longest[Current] = std::max(Pass.Longest[Current], Now - Last);
        Pass.OverLimit += Now - Last > Limit ? 1 : 0;
        Last = Now;
    });
    Tick.start();
    for (int i = 0; i < Steps; ++i) {
        Current = std::size_t(i);
        Step(i);
        const QDeadlineTimer Wait(FocusStepMs);
        while (!Wait.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    while (Busy())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    Tick.stop();
    return Pass;
}

struct TStallSummary {
    double Stall = 0;   // the longest of the steps' stalls, each the median of the passes
    double Longest = 0; // the longest single stall of all passes
    int OverLimit = 0;  // turns longer than the limit, all passes
};

// The same focus move in every pass costs the same, while the machine's own pauses (another program, the host
// taking the virtual processor) fall on random steps: the median over the passes of a step's stall is what the
// program costs there, and the longest of those is the stall of the whole move.
TStallSummary Summarize(const std::vector<TStallPass> &Passes)
{
    TStallSummary Summary;
    if (Passes.empty())
        return Summary;
    for (std::size_t Step = 0; Step < Passes.front().Longest.size(); ++Step) {
        std::vector<double> Stalls;
        for (const TStallPass &Pass : Passes)
            Stalls.push_back(Pass.Longest[Step]);
        std::nth_element(Stalls.begin(), Stalls.begin() + std::ptrdiff_t(Stalls.size() / 2), Stalls.end());
        Summary.Stall = std::max(Summary.Stall, Stalls[Stalls.size() / 2]);
        Summary.Longest = std::max(Summary.Longest, *std::max_element(Stalls.begin(), Stalls.end()));
    }
    for (const TStallPass &Pass : Passes)
        Summary.OverLimit += Pass.OverLimit;
    return Summary;
}

// The focus moves through every product, one every 30 ms, in each of five passes; each pass is followed by a pass of
// the same length with the frame left alone (not timed), which shows what the shared machine alone causes. The limit
// is two scalings of one picture.
void BM_FocusThroughProducts(benchmark::State &State)
{
    const std::vector<TProduct> &List = Catalog();
    const double Scale = ScaleMs();
    const double Limit = 2 * Scale;
    const int Steps = int(List.size());
    TfFrameProductImage *Frame = CreateFrameProductImage(nullptr);
    Frame->resize(FrameSize);
    Frame->show();
    std::vector<TStallPass> Loaded, Idle;
    int Shown = 0;
    for (auto _ : State) {
        Loaded.push_back(StallPass(
            Steps, Limit,
            [&](int i) {
                const TProduct &Product = List[std::size_t(i)];
                Frame->ShowProduct(Product.Id, Product.Number, Product.Pictures);
            },
            [&] { return Frame->Loading(); }));
        Shown = Frame->Slider()->Count();
        State.PauseTiming();
        Idle.push_back(StallPass(
            Steps, Limit, [](int) {}, [] { return false; }));
        State.ResumeTiming();
    }
    delete Frame;
    const TStallSummary Moving = Summarize(Loaded);
    const TStallSummary Alone = Summarize(Idle);
    State.counters["products"] = double(List.size());
    State.counters["last_pictures"] = Shown;
    State.counters["scale_one_ms"] = Scale;
    State.counters["stall_ms"] = Moving.Stall;
    State.counters["stall_to_scale"] = Moving.Stall / Scale;
    State.counters["longest_ms"] = Moving.Longest;
    State.counters["over_limit"] = Moving.OverLimit;
    State.counters["idle_stall_ms"] = Alone.Stall;
    State.counters["idle_longest_ms"] = Alone.Longest;
    State.counters["idle_over_limit"] = Alone.OverLimit;
}
BENCHMARK(BM_FocusThroughProducts)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
