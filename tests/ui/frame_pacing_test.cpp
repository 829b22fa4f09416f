// The frame cap of the window loop, on a simulated clock: whatever the buffer swap does, a frame
// that ends more than half a millisecond sooner than 1/60 s after the previous one sleeps to the
// 1/60 s, one within that half millisecond is on time and goes on at once, and a swap that waits
// for a display refreshing at or near 60 Hz is never slowed down.

#include <gtest/gtest.h>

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

// Each frame lasts as long as its drawing and swap took when that is at most half a millisecond
// short of 1/60 s; a shorter frame is stretched to 1/60 s. A swap that stops waiting after 100
// frames leaves the loop at 60 frames a second, not thousands.
TEST(FramePacing, AFrameMoreThanTheToleranceShortOfASixtiethIsStretchedToIt) {
    // Each frame draws for 300 us; the frame lengths expected while the swap waits, and after.
    const struct {
        Swap swap;
        Duration waiting_frame, later_frame;
    } cases[] = {
        {{"waits for a 60 Hz display, then stops waiting after 100 frames", 16'700us, 100, 50us}, 17'000us, 16'667us},
        {{"never waits", 0us, 0, 0us}, 16'667us, 16'667us},
        {{"waits for a 144 Hz display", 6'944us, 1000, 6'944us}, 16'667us, 16'667us},
        {{"waits 16 ms: 16.3 ms in all, within the tolerance", 16'000us, 1000, 16'000us}, 16'300us, 16'300us},
        {{"waits exactly the tolerance short of 1/60 s", 15'867us, 1000, 15'867us}, 16'167us, 16'167us},
        {{"waits 1 us longer than the tolerance short of 1/60 s", 15'866us, 1000, 15'866us}, 16'667us, 16'667us},
    };
    const Duration drawing = 300us;
    // The boundary cases above: 16.667 ms less 0.5 ms is 300 us of drawing and 15.867 ms of swap.
    ASSERT_EQ(MIN_FRAME_PERIOD, 16'667us);
    ASSERT_EQ(FRAME_PERIOD_TOLERANCE, 500us);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.swap.name);
        const Frames run = run_frames(c.swap, 600, drawing);
        for (std::size_t i = 0; i < run.frame_lengths.size(); ++i) {
            const int frame = static_cast<int>(i) + 1;
            const Duration expected = frame < c.swap.waiting_frames ? c.waiting_frame : c.later_frame;
            ASSERT_EQ(run.frame_lengths[i], expected) << "frame " << frame;
        }
    }
}

// Where the next frame may begin, for a frame ending at a given time after an on-time frame.
TEST(FramePacing, OnlyAFrameEndingMoreThanTheToleranceEarlySleeps) {
    const struct {
        const char* name;
        Duration after_previous;
        bool sleeps;  // to one period after the previous frame, or not at all
    } cases[] = {
        {"2 ms early", MIN_FRAME_PERIOD - 2ms, true},
        {"one clock tick more than the tolerance early", MIN_FRAME_PERIOD - FRAME_PERIOD_TOLERANCE - Duration(1), true},
        {"exactly the tolerance early", MIN_FRAME_PERIOD - FRAME_PERIOD_TOLERANCE, false},
        {"0.2 ms early", MIN_FRAME_PERIOD - 200us, false},
        {"on the period", MIN_FRAME_PERIOD, false},
        {"1 ms late", MIN_FRAME_PERIOD + 1ms, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FramePacer pacer;
        const FrameClock::time_point previous = FrameClock::time_point{} + 1s;
        ASSERT_EQ(pacer.frame_ended(previous), previous);
        const FrameClock::time_point now = previous + c.after_previous;
        EXPECT_EQ(pacer.frame_ended(now), c.sleeps ? previous + MIN_FRAME_PERIOD : now);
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
