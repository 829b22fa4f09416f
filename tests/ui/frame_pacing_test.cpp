// The frame cap of the window loop, on a simulated clock: whatever the buffer swap does, frames
// come at most 60 times a second, and a swap that waits for a 60 Hz display is not slowed down.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/frame_pacing.hpp"

namespace quarven::testing {
namespace {

using namespace std::chrono_literals;
using Duration = FrameClock::duration;

// A swap that waits `waiting` per frame for its first `waiting_frames` frames, then returns
// after `later` (a window that was hidden, or a display whose swap never waited).
struct Swap {
    const char* name;
    Duration waiting;
    int waiting_frames;
    Duration later;
};

struct Frames {
    std::vector<Duration> frame_lengths;  // from the end of one frame to the end of the next
    std::vector<Duration> sleeps;
};

Frames run_frames(const Swap& swap, int frames, Duration drawing) {
    FrameClock::time_point now{};  // the simulated clock
    FramePacer pacer;
    Frames run;
    FrameClock::time_point last_end{};
    for (int i = 0; i < frames; ++i) {
        now += drawing;
        Duration slept{};
        end_frame(
            pacer, [&] { now += i < swap.waiting_frames ? swap.waiting : swap.later; }, [&] { return now; },
            [&](FrameClock::time_point until) {
                slept = until - now;
                now = until;
            });
        if (i > 0) run.frame_lengths.push_back(now - last_end);
        run.sleeps.push_back(slept);
        last_end = now;
    }
    return run;
}

// Each frame lasts as long as its drawing and swap took, and never less than 1/60 s: a swap
// that stops waiting after 100 frames leaves the loop at 60 frames a second, not thousands.
TEST(FramePacing, NoFrameEndsSoonerThanASixtiethOfASecondAfterThePrevious) {
    const Swap swaps[] = {
        {"waits for a 60 Hz display, then stops waiting after 100 frames", 16'700us, 100, 50us},
        {"never waits", 0us, 0, 0us},
        {"waits for a 144 Hz display", 6'944us, 1000, 6'944us},
    };
    const Duration drawing = 300us;
    for (const Swap& swap : swaps) {
        SCOPED_TRACE(swap.name);
        const Frames run = run_frames(swap, 600, drawing);
        for (std::size_t i = 0; i < run.frame_lengths.size(); ++i) {
            const int frame = static_cast<int>(i) + 1;
            const Duration work = drawing + (frame < swap.waiting_frames ? swap.waiting : swap.later);
            ASSERT_EQ(run.frame_lengths[i], std::max(work, MIN_FRAME_PERIOD)) << "frame " << frame;
        }
    }
}

TEST(FramePacing, ASwapThatWaitsForA60HzDisplayIsNotSlowedDown) {
    const Frames run = run_frames({"60 Hz", 16'700us, 1000, 16'700us}, 300, 300us);
    for (Duration slept : run.sleeps) EXPECT_EQ(slept, Duration{});
}

// A swap that waits for the display's next refresh, over 20 minutes: on displays a little
// faster or slower than 60 Hz, every refresh gets its frame, and the pacer never sleeps.
TEST(FramePacing, NoRefreshIsMissedOnDisplaysNear60Hz) {
    for (const double hz : {60.0, 60.02, 59.94}) {
        SCOPED_TRACE(hz);
        const auto refresh = std::chrono::duration_cast<Duration>(std::chrono::duration<double>(1.0 / hz));
        FrameClock::time_point now{};
        FramePacer pacer;
        int missed = 0;
        int sleeps = 0;
        FrameClock::time_point last_end{};
        for (int i = 0; i < 72'000; ++i) {
            now += 1ms;  // drawing
            end_frame(
                pacer, [&] { now = FrameClock::time_point{} + (now.time_since_epoch() / refresh + 1) * refresh; },
                [&] { return now; },
                [&](FrameClock::time_point until) {
                    ++sleeps;
                    now = until;
                });
            if (i > 0 && now - last_end > refresh + refresh / 2) ++missed;
            last_end = now;
        }
        EXPECT_EQ(missed, 0);
        EXPECT_EQ(sleeps, 0);
    }
}

TEST(FramePacing, ASlowFrameIsNotMadeUpForByShorterOnes) {
    FramePacer pacer;
    const FrameClock::time_point start{};
    EXPECT_EQ(pacer.frame_ended(start), start);
    EXPECT_EQ(pacer.frame_ended(start + 100ms), start + 100ms);  // a slow frame: nothing to wait
    EXPECT_EQ(pacer.frame_ended(start + 101ms), start + 100ms + MIN_FRAME_PERIOD);
}

}  // namespace
}  // namespace quarven::testing
