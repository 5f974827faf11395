// The sliding information panels of the main window: each slide runs on a short-lived thread that moves the panel
// in from the right edge of its parent through calls on the main thread, waits for the panel's tag, and slides it
// out again; the main window stops every running slide when it closes.
#pragma once

#include "platform/uThread.h"

#include <QPointer>
#include <QWidget>

// What a slide does.
enum TInfoPanelMode {
    ipShowWaitHide = 0, // slide in, wait, slide out
    ipShowWait = 1,     // slide in and wait
    ipHide = 2          // slide out
};

// The panel's tag (the dynamic property "Tag"): a slide sets it to 0 when it starts; setting it to anything else ends
// the wait after the slide-in (the main window does so when the user closes the notice). Main thread only.
void SetInfoPanelTag(QWidget *Panel, int Tag);
int InfoPanelTag(const QWidget *Panel);

class TShowInfoPanel : public TThread
{
public:
    // Pixels per step while sliding in: 10, then 5 within 80 pixels of the resting place, 2 within 30; sliding out
    // takes steps of 10. One step every 10 ms.
    static constexpr int StepMs = 10;
    // The wait after sliding in: up to 50 times 100 ms while the tag is 0.
    static constexpr int WaitSteps = 50;
    static constexpr int WaitStepMs = 100;

    // Makes a slide of Panel (a child of the window it slides in), lists it and starts it; it frees itself and
    // leaves the list when it ends. Earlier slides of the same panel are asked to end: they no longer move it. May be
    // called from any thread (the slide is made on the main thread); nullptr when no main thread takes calls any more.
    static TShowInfoPanel *Create(QWidget *Panel, TInfoPanelMode Mode);
    ~TShowInfoPanel() override;

protected:
    void Execute() override;

private:
    TShowInfoPanel(QWidget *Panel, TInfoPanelMode Mode);
    // One move of the panel on the main thread: visibility, anchoring (left edge while moving, right edge at rest;
    // the panel's dynamic property "Anchor" tells which) and left position. Skipped once the thread was asked to end.
    void Step();
    // Runs Fn on the main thread while the panel exists; false when it did not run.
    bool OnPanel(const std::function<void(QWidget *Panel)> &Fn);

    QPointer<QWidget> FPanel;
    TInfoPanelMode FMode;
    int FPosition = 0;
    bool FVisible = false;
    bool FAtRest = false;
};

// Asks every running slide to end and waits until all have ended, running their main-thread calls meanwhile. A slide
// waiting after its slide-in ends only when its wait is over or its panel's tag is set.
void StopInfoPanels();
// Number of slides that have not ended yet.
int InfoPanelThreadCount();
