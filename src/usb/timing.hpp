#pragma once
// The device worker's delays and time-outs. The defaults are the product's; tests shrink them.

#include <chrono>

namespace quarven {

struct WorkerTiming {
    // Minimum time from the end of one device search to the start of the next.
    std::chrono::milliseconds discovery_interval{2000};
    // Pause at the end of a pass in which no device is open.
    std::chrono::milliseconds idle_sleep{250};
    // Pause after opening the pedal set or the handbrake, before the settings request.
    std::chrono::milliseconds settle_delay{500};
    // Time-out of each live input read.
    std::chrono::milliseconds read_timeout{10};
    // How long to keep reading for the settings response, and the time-out of each of those reads.
    std::chrono::milliseconds config_response_window{300};
    std::chrono::milliseconds config_read_timeout{20};
    // The same for the button box's slot answer.
    std::chrono::milliseconds slot_response_window{500};
    std::chrono::milliseconds slot_read_timeout{50};
    // Pause after each LED report of a store to a slot.
    std::chrono::milliseconds save_led_pause{10};
};

// While any device is open, only every fifth pass publishes.
inline constexpr unsigned PUBLISH_EVERY = 5;

}  // namespace quarven
