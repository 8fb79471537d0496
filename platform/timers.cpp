// SPDX-License-Identifier: MIT
// Window timers and the millisecond clock they run on.
#include <chrono>
#include <functional>

#include "core.h"
#include "input.h"
#include "test_hooks.h"

namespace platform {

namespace {

// Keeps window timers in the shared state, each with a due time on a wrapping 32-bit millisecond
// clock. SetTimer adds or restarts an entry, takeDueTimer turns the earliest due one into a
// WM_TIMER message, and millisecondsToNextTimer tells the message loop how long it may sleep.
// Nothing runs in the background: a timer fires when the loop asks.
std::function<DWORD()>& millisecondSource() {
    static std::function<DWORD()> source;
    return source;
}

DWORD steadyMilliseconds() {
    using namespace std::chrono;
    // Set on the first call, so the count starts near 0.
    static const auto start = steady_clock::now();
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

// Signed distance from now to due, so that the clock may wrap past 2^32 ms.
long untilDue(const Timer& timer, DWORD now) { return static_cast<int32_t>(timer.due - now); }

// The strict comparison lets the earlier entry win a tie. The pointer leads into the timer list,
// so use it before timers are added or erased.
Timer* firstDue(DWORD now) {
    Timer* first = nullptr;
    for (Timer& timer : state().timers)
        if (!first || untilDue(timer, now) < untilDue(*first, now)) first = &timer;
    return first;
}

}  // namespace

void setMillisecondSource(std::function<DWORD()> source) { millisecondSource() = std::move(source); }

bool takeDueTimer(MSG* msg, bool remove) {
    const DWORD now = GetTickCount();
    Timer* timer = firstDue(now);
    if (!timer || untilDue(*timer, now) > 0) return false;
    *msg = MSG{timer->window, WM_TIMER, timer->id, 0, GetTickCounter(), {0, 0}};
    if (remove) {
        // One message however late the loop came: missed periods do not pile up.
        timer->due += timer->period;
        // With period 100 and due 1000, a call at 1030 moves due to 1100 and keeps the rhythm. At
        // 1250 the 1100 is past too, so the next one is due at 1350.
        if (untilDue(*timer, now) <= 0) timer->due = now + timer->period;
    }
    return true;
}

long millisecondsToNextTimer() {
    const DWORD now = GetTickCount();
    const Timer* timer = firstDue(now);
    if (!timer) return -1;
    const long wait = untilDue(*timer, now);
    // Overdue counts as 0, because a negative answer means that there is no timer.
    return wait < 0 ? 0 : wait;
}

bool windowHasTimer(HWND window) {
    for (const Timer& timer : state().timers)
        if (timer.window == window) return true;
    return false;
}

void killWindowTimers(HWND window) {
    auto& timers = state().timers;
    std::erase_if(timers, [window](const Timer& t) { return t.window == window; });
}

}  // namespace platform

using namespace platform;

DWORD GetTickCount() { return millisecondSource() ? millisecondSource()() : steadyMilliseconds(); }

UINT SetTimer(HWND window, UINT id, UINT elapse, TIMERPROC timerProc) {
    // An id of 0 is refused because 0 is the failure answer.
    if (timerProc || !findWindow(window) || id == 0) return 0;
    const DWORD due = GetTickCount() + elapse;
    for (Timer& timer : state().timers) {
        // The same window and id restart the existing timer, so KillTimer finds at most one.
        if (timer.window == window && timer.id == id) {
            timer.period = elapse;
            timer.due = due;
            return id;
        }
    }
    state().timers.push_back(Timer{window, id, elapse, due});
    return id;
}

BOOL KillTimer(HWND window, UINT id) {
    auto& timers = state().timers;
    const size_t before = timers.size();
    std::erase_if(timers, [&](const Timer& t) { return t.window == window && t.id == id; });
    return timers.size() != before ? TRUE : FALSE;
}
