#pragma once
// What one frame asks of the window loop: another frame at once, or one after a delay. The
// loop redraws continuously, so these are records of intent (tests read them).

#include <chrono>
#include <optional>

namespace quarven {

class Frame {
public:
    void request_repaint() { repaint_requested_ = true; }
    void request_repaint_after(std::chrono::milliseconds delay) {
        if (!repaint_after_ || delay < *repaint_after_) repaint_after_ = delay;
    }
    bool repaint_requested() const { return repaint_requested_; }
    std::optional<std::chrono::milliseconds> repaint_after() const { return repaint_after_; }

private:
    bool repaint_requested_ = false;
    std::optional<std::chrono::milliseconds> repaint_after_;
};

// For code drawn inside the frame update that has no Frame handed to it (the pages): records
// the request on the frame being drawn; outside a frame update it does nothing.
void request_repaint_after(std::chrono::milliseconds delay);

namespace detail {
// Set by the frame update for the duration of one update.
void set_current_frame(Frame* frame);
}  // namespace detail

}  // namespace quarven
