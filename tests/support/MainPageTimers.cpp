/*
 * Keeps a list of callbacks and a millisecond counter that only run() moves. The constructor fills
 * the list from the editor and the widgets found below it, and run() jumps from one due time to
 * the next. The callbacks hold bare references and pointers, so those widgets must still exist
 * whenever run() is called.
 */
#include "support/MainPageTimers.h"

#include "ui/Editor.h"
#include "ui/widgets/AdsrRow.h"
#include "ui/widgets/DcwVisualiser.h"
#include "ui/widgets/DriveCard.h"
#include "ui/widgets/FilterResponseStrip.h"
#include "ui/widgets/LfoPreviewStrip.h"
#include "ui/widgets/VoiceFilterPanel.h"

#include <algorithm>

namespace zelvane::test
{
namespace
{
// The intervals the components start their own timers with.
constexpr int editorRefreshMs = 50;
constexpr int envelopePollMs = 50;
constexpr int dcwDisplayMs = 33;
constexpr int lfoPreviewMs = 33;
constexpr int filterResponseMs = 66;
constexpr int enablePollMs = 66;

// Visits a component before its own children. The visitor is passed down as an lvalue, so one
// callable serves the whole walk.
template <typename Visit>
void forEachDescendant (juce::Component& parent, Visit&& visit)
{
    for (auto* child : parent.getChildren())
    {
        visit (*child);
        forEachDescendant (*child, visit);
    }
}
} // namespace

MainPageTimers::MainPageTimers (ui::Editor& editor)
{
    add (editorRefreshMs, [&editor] { editor.timerCallback(); });

    // The order of discovery is also the firing order of timers due at the same moment.
    forEachDescendant (editor, [this] (juce::Component& c)
    {
        if (auto* row = dynamic_cast<ui::widgets::AdsrRow*> (&c))
            add (envelopePollMs, [row] { row->pollParameters(); });
        else if (auto* dcw = dynamic_cast<ui::widgets::DcwVisualiser*> (&c))
            add (dcwDisplayMs, [dcw] { dcw->refreshCurves(); });
        else if (auto* preview = dynamic_cast<ui::widgets::LfoPreviewStrip*> (&c))
            add (lfoPreviewMs, [preview] { preview->advance(); });
        else if (auto* response = dynamic_cast<ui::widgets::FilterResponseStrip*> (&c))
            add (filterResponseMs, [response] { response->rebuildCurves(); });
        else if (auto* filter = dynamic_cast<ui::widgets::VoiceFilterPanel*> (&c))
            add (enablePollMs, [filter] { filter->refreshEnabledState(); });
        else if (auto* drive = dynamic_cast<ui::widgets::DriveCard*> (&c))
            add (enablePollMs, [drive] { drive->refreshEnabledState(); });
    });
}

void MainPageTimers::add (int intervalMs, std::function<void()> fire)
{
    // The first firing comes one full interval from now, so nothing fires at time 0.
    timers.push_back ({ intervalMs, nowMs + intervalMs, std::move (fire) });
}

void MainPageTimers::run (int milliseconds, const std::function<void()>& afterFiring)
{
    const auto endMs = nowMs + milliseconds;

    for (;;)
    {
        // One past the end stands for "nothing due", so a timer due exactly at endMs still fires.
        // From 0, run (100) stops at 33, 50, 66, 99 and 100 if timers of 33, 50 and 66 ms are
        // present.
        auto nextMs = endMs + 1;
        for (const auto& t : timers)
            nextMs = std::min (nextMs, t.nextDueMs);

        if (nextMs > endMs)
            break;

        nowMs = nextMs;

        for (auto& t : timers)
        {
            if (t.nextDueMs == nowMs)
            {
                t.fire();
                t.nextDueMs += t.intervalMs;
            }
        }

        if (afterFiring)
            afterFiring();
    }

    // Time left after the last firing still counts: two calls of run (20) fire a 33 ms timer once,
    // during the second.
    nowMs = endMs;
}
} // namespace zelvane::test
