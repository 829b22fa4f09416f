#pragma once
// Frame pacing of the window loop: a frame that ends more than FRAME_PERIOD_TOLERANCE sooner
// than 1/60 s after the previous frame's slot (see FramePacer::frame_ended) sleeps until then,
// whatever the buffer swap did. A swap that waits for the display keeps the
// frames at its refresh by itself (nothing is left to sleep at 60 Hz); one that does not wait,
// or stops waiting later (a minimised or hidden window under some compositors and drivers),
// would otherwise let the loop spin at thousands of frames a second.

#include <chrono>

namespace quarven {

using FrameClock = std::chrono::steady_clock;

inline constexpr FrameClock::duration MIN_FRAME_PERIOD = std::chrono::microseconds(16'667);  // 60 per second
// A frame this close to a whole period after the previous one counts as on time: a swap that
// waits for a display refreshing a little faster than 60 Hz (60.02 Hz, say) is never made to
// sleep, which would otherwise add up, frame after frame, until a refresh is missed.
inline constexpr FrameClock::duration FRAME_PERIOD_TOLERANCE = std::chrono::microseconds(500);

class FramePacer {
public:
    explicit FramePacer(FrameClock::duration period = MIN_FRAME_PERIOD,
                        FrameClock::duration tolerance = FRAME_PERIOD_TOLERANCE)
        : period_(period), tolerance_(tolerance) {}

    // A frame ended at `now` (after its swap). Returns this frame's slot, the time the next frame
    // may begin. The previous frame's slot is the time that frame ended, or, when it ended early,
    // the time it was given to sleep until (not when its sleep really ended). If `now` is more
    // than the tolerance before one period after that slot, the result is one period after it.
    // Otherwise (on time within the tolerance, late, or the first frame) it is `now`: a slow
    // frame is not made up for by shorter ones.
    FrameClock::time_point frame_ended(FrameClock::time_point now) {
        const bool early = previous_ != FrameClock::time_point::min() && now < previous_ + period_ - tolerance_;
        previous_ = early ? previous_ + period_ : now;
        return previous_;
    }

private:
    FrameClock::duration period_;
    FrameClock::duration tolerance_;
    FrameClock::time_point previous_ = FrameClock::time_point::min();  // the previous frame's slot; min(): none yet
};

// The end of every frame: the swap, then a sleep for whatever the pacer says is left. The window
// loop passes SDL's swap, the steady clock and std::this_thread::sleep_until; tests pass their
// own.
template <typename Swap, typename Now, typename SleepUntil>
void end_frame(FramePacer& pacer, Swap&& swap, Now&& now, SleepUntil&& sleep_until) {
    swap();
    const FrameClock::time_point ended = now();
    const FrameClock::time_point resume = pacer.frame_ended(ended);
    if (resume > ended) sleep_until(resume);
}

}  // namespace quarven
