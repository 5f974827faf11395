// Benchmark of the product picture frame: moving the focus through 200 products with pictures on disk (1600 x 1200
// photos), one product every 30 ms, while the main thread's stalls are measured in wall-clock time, against the
// wall-clock time to scale one such picture into the slider, measured in the same run. The pictures are decoded and
// scaled on the loader's thread, so the 99th percentile of the steps' stalls should stay within two such scalings; the
// same figures for the event loop with the frame left alone are reported beside them: on a shared machine they show
// what the machine causes.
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
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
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

using TClock = std::chrono::steady_clock;

double MsBetween(TClock::time_point From, TClock::time_point To)
{
    return std::chrono::duration<double, std::milli>(To - From).count();
}

// Wall-clock time of scaling the first picture into the slider's picture area, one time per entry.
std::vector<double> ScaleTimes(int Count)
{
    QSize Target;
    const QImage Picture = FirstPicture(Target);
    std::vector<double> Times;
    for (int i = 0; i < Count; ++i) {
        const TClock::time_point Start = TClock::now();
        const QImage Scaled = Picture.scaled(Target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(Scaled.constBits());
        Times.push_back(MsBetween(Start, TClock::now()));
    }
    return Times;
}

// The Rank-th fraction of Values (nearest rank: 0.99 of 1000 values is the tenth largest).
double Percentile(std::vector<double> Values, double Rank)
{
    if (Values.empty())
        return 0;
    const auto At = std::size_t(std::max(0.0, std::ceil(Rank * double(Values.size())) - 1));
    std::nth_element(Values.begin(), Values.begin() + std::ptrdiff_t(At), Values.end());
    return Values[At];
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

struct TStallPass {
    std::vector<double> Stalls; // per step, ms
    double SettledMs = 0;       // from the last step's start until Busy() no longer held
};

// One pass of Steps steps of 30 ms, Step(i) called at the start of each, and then while Busy() holds. A timer runs
// every IntervalMs (0: at every turn of the event loop); the wall-clock time between two of its runs beyond that
// interval is how long a key press or a mouse move would have waited there. Each step's stall is the longest such
// wait within it (the last step also covers the wait for Busy()).
TStallPass StallPass(int Steps, int IntervalMs, const std::function<void(int)> &Step, const std::function<bool()> &Busy)
{
    TStallPass Pass;
    Pass.Stalls.assign(std::size_t(Steps), 0.0);
    std::size_t Current = 0;
    TClock::time_point Last = TClock::now();
    QTimer Tick;
    Tick.setTimerType(Qt::PreciseTimer);
    Tick.setInterval(IntervalMs);
    QObject::connect(&Tick, &QTimer::timeout, [&] {
        const TClock::time_point Now = TClock::now();
        Pass.Stalls[Current] = std::max(Pass.Stalls[Current], MsBetween(Last, Now) - IntervalMs);
        Last = Now;
    });
    Last = TClock::now();
    Tick.start();
    TClock::time_point StepStart = Last;
    for (int i = 0; i < Steps; ++i) {
        Current = std::size_t(i);
        StepStart = TClock::now();
        Step(i);
        const QDeadlineTimer Wait(FocusStepMs);
        while (!Wait.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    while (Busy())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    Pass.SettledMs = MsBetween(StepStart, TClock::now());
    Tick.stop();
    return Pass;
}

// The focus moves through every product, one every 30 ms, in each of five passes; each pass is followed by a pass of
// the same length with the frame left alone (not timed), which shows what the shared machine alone causes. The stalls
// of all steps of all passes are pooled: the 99th percentile and the longest are reported for both, against the
// wall-clock time of one scaling measured before each pass (the median of all of them). The aim is a 99th
// percentile within two scalings. The argument is the measuring timer's interval: 0 keeps the main thread running
// all the time, so that every moment it is kept from running counts; 1 lets it sleep between the turns, as the
// program's main thread does while the user moves through the products. The time the last product's pictures took to
// arrive (the median of the passes) shows that the loader still gets its share.
void BM_FocusThroughProducts(benchmark::State &State)
{
    const std::vector<TProduct> &List = Catalog();
    const int Steps = int(List.size());
    const int IntervalMs = int(State.range(0));
    TfFrameProductImage *Frame = CreateFrameProductImage(nullptr);
    Frame->resize(FrameSize);
    Frame->show();
    std::vector<double> Loaded, Idle, Scalings, Settled;
    int Shown = 0;
    for (auto _ : State) {
        State.PauseTiming();
        const std::vector<double> Times = ScaleTimes(21);
        Scalings.insert(Scalings.end(), Times.begin(), Times.end());
        State.ResumeTiming();
        const TStallPass Pass = StallPass(
            Steps, IntervalMs,
            [&](int i) {
                const TProduct &Product = List[std::size_t(i)];
                Frame->ShowProduct(Product.Id, Product.Number, Product.Pictures);
            },
            [&] { return Frame->Loading(); });
        Loaded.insert(Loaded.end(), Pass.Stalls.begin(), Pass.Stalls.end());
        Settled.push_back(Pass.SettledMs);
        Shown = Frame->Slider()->Count();
        State.PauseTiming();
        const TStallPass Alone = StallPass(
            Steps, IntervalMs, [](int) {}, [] { return false; });
        Idle.insert(Idle.end(), Alone.Stalls.begin(), Alone.Stalls.end());
        State.ResumeTiming();
    }
    delete Frame;
    const double Scale = Percentile(Scalings, 0.5);
    const double P99 = Percentile(Loaded, 0.99), IdleP99 = Percentile(Idle, 0.99);
    State.counters["products"] = double(List.size());
    State.counters["last_pictures"] = Shown;
    State.counters["last_arrived_ms"] = Percentile(Settled, 0.5);
    State.counters["scale_one_ms"] = Scale;
    State.counters["p99_ms"] = P99;
    State.counters["p99_to_scale"] = P99 / Scale;
    State.counters["max_ms"] = Percentile(Loaded, 1);
    State.counters["idle_p99_ms"] = IdleP99;
    State.counters["idle_p99_to_scale"] = IdleP99 / Scale;
    State.counters["idle_max_ms"] = Percentile(Idle, 1);
}
BENCHMARK(BM_FocusThroughProducts)->ArgName("tick_ms")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
