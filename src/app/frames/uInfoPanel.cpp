// Information panel slides: the worker's steps, the right-edge anchoring at rest and the list of running slides.
#include "app/frames/uInfoPanel.h"

#include <QEvent>
#include <thread>

namespace
{

TThreadList<TShowInfoPanel *> &Slides()
{
    static auto *List = new TThreadList<TShowInfoPanel *>;
    return *List;
}

// Keeps a resting panel at the same distance from its parent's right edge when the parent is resized.
class TRightAnchor : public QObject
{
public:
    explicit TRightAnchor(QWidget *Panel) : QObject(Panel), FPanel(Panel)
    {
        setObjectName(QStringLiteral("RightAnchor"));
        if (Panel->parentWidget())
            Panel->parentWidget()->installEventFilter(this);
    }

    static TRightAnchor *Of(QWidget *Panel)
    {
        for (QObject *Child : Panel->children())
            if (auto *Anchor = dynamic_cast<TRightAnchor *>(Child))
                return Anchor;
        return new TRightAnchor(Panel);
    }

    // Anchored to the right edge, at the panel's present distance from it; else to the left edge.
    void SetRight(bool Right)
    {
        FRight = Right;
        FPanel->setProperty("Anchor", Right ? QStringLiteral("right") : QStringLiteral("left"));
        if (Right && FPanel->parentWidget())
            FGap = FPanel->parentWidget()->width() - FPanel->x() - FPanel->width();
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (FRight && Event->type() == QEvent::Resize && Watched == FPanel->parentWidget())
            FPanel->move(FPanel->parentWidget()->width() - FGap - FPanel->width(), FPanel->y());
        return QObject::eventFilter(Watched, Event);
    }

private:
    QWidget *FPanel;
    bool FRight = false;
    int FGap = 0;
};

} // namespace

void SetInfoPanelTag(QWidget *Panel, int Tag)
{
    if (Panel)
        Panel->setProperty("Tag", Tag);
}

int InfoPanelTag(const QWidget *Panel)
{
    return Panel ? Panel->property("Tag").toInt() : 0;
}

TShowInfoPanel *TShowInfoPanel::Create(QWidget *Panel, TInfoPanelMode Mode)
{
    TShowInfoPanel *Thread = nullptr;
    // The slide keeps a guarded reference to the panel, which is made where the panel lives.
    SyncToMainThread({}, [&] {
        // The new slide takes over the panel: the slides still moving it stop, so that a slide-out started while a
        // slide-in runs (the notice clicked or closed as it comes in) is not undone by the slide-in's later steps.
        {
            auto List = Slides().Lock();
            for (TShowInfoPanel *Slide : *List)
                if (Slide->FPanel == Panel)
                    Slide->Terminate();
        }
        Thread = new TShowInfoPanel(Panel, Mode);
        Thread->Start();
    });
    return Thread;
}

TShowInfoPanel::TShowInfoPanel(QWidget *Panel, TInfoPanelMode Mode) : FPanel(Panel), FMode(Mode)
{
    SetFreeOnTerminate(true);
    Slides().Add(this);
}

TShowInfoPanel::~TShowInfoPanel()
{
    Slides().Remove(this);
}

bool TShowInfoPanel::OnPanel(const std::function<void(QWidget *Panel)> &Fn)
{
    bool Ran = false;
    Synchronize([&] {
        if (!FPanel)
            return;
        Fn(FPanel);
        Ran = true;
    });
    return Ran;
}

void TShowInfoPanel::Step()
{
    if (Terminated())
        return;
    OnPanel([this](QWidget *Panel) {
        if (Terminated())
            return;
        if (Panel->isHidden() == FVisible)
            Panel->setVisible(FVisible);
        TRightAnchor *Anchor = TRightAnchor::Of(Panel);
        Anchor->SetRight(false);
        Panel->move(FPosition, Panel->y());
        if (FAtRest)
            Anchor->SetRight(true);
    });
}

void TShowInfoPanel::Execute()
{
    int Width = 0, Target = 0;
    const bool Found = OnPanel([&](QWidget *Panel) {
        SetInfoPanelTag(Panel, 0);
        Width = Panel->parentWidget() ? Panel->parentWidget()->width() : Panel->x() + Panel->width();
        Target = Width - Panel->width();
    });
    if (!Found)
        return;

    if (FMode == ipShowWaitHide || FMode == ipShowWait) {
        FVisible = true;
        FAtRest = false;
        FPosition = Width;
        int Delta = 10;
        while (FPosition >= Target && !Terminated()) {
            FPosition -= Delta;
            Step();
            Sleep(StepMs);
            if (FPosition < Target + 30)
                Delta = 2;
            else if (FPosition < Target + 80)
                Delta = 5;
        }
        FAtRest = true;
        Step();
        // This wait outlasts a request to end: the notice stays its time unless the user closed it.
        for (int I = 0; I < WaitSteps; ++I) {
            int Tag = 1;
            if (!OnPanel([&](QWidget *Panel) { Tag = InfoPanelTag(Panel); }) || Tag != 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(WaitStepMs));
        }
    }

    if (FMode == ipShowWaitHide || FMode == ipHide) {
        bool Shown = false;
        OnPanel([&](QWidget *Panel) {
            Shown = !Panel->isHidden();
            FPosition = Panel->x();
        });
        if (!Shown)
            return;
        FAtRest = false;
        while (FPosition <= Width && !Terminated()) {
            FPosition += 10;
            Step();
            Sleep(StepMs);
        }
        FVisible = false;
        Step();
    }
}

void StopInfoPanels()
{
    {
        auto List = Slides().Lock();
        for (TShowInfoPanel *Slide : *List)
            Slide->Terminate();
    }
    WaitWhile([] { return Slides().Count() > 0; }, 100);
}

int InfoPanelThreadCount()
{
    return Slides().Count();
}
