#pragma once
// What the user interface and the device worker share: the command channel (UI to worker)
// and the device state the worker publishes behind a reader-writer lock.

#include <array>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <variant>
#include <vector>

#include "config/records.hpp"
#include "config/result.hpp"

namespace quarven {

// ---- Commands ----------------------------------------------------------------------------

inline constexpr std::uint8_t DEVICE_PEDALS = 0;
inline constexpr std::uint8_t DEVICE_HANDBRAKE = 1;

struct ShutdownCommand {
    bool operator==(const ShutdownCommand&) const = default;
};
struct WriteConfigCommand {
    std::uint8_t device = 0;
    std::vector<std::uint8_t> report;
    bool operator==(const WriteConfigCommand&) const = default;
};
struct StartCalibrationCommand {
    std::uint8_t device = 0;
    bool operator==(const StartCalibrationCommand&) const = default;
};
struct StopCalibrationCommand {
    std::uint8_t device = 0;
    bool operator==(const StopCalibrationCommand&) const = default;
};
struct SetLedsTransientCommand {
    std::vector<Rgb> colors;
    bool operator==(const SetLedsTransientCommand&) const = default;
};
struct SaveButtonBoxConfigCommand {
    std::uint8_t index = 0;
    std::vector<Rgb> colors;
    bool operator==(const SaveButtonBoxConfigCommand&) const = default;
};

// The variant's index is the command's tag (0 to 5).
using DeviceCommand = std::variant<ShutdownCommand, WriteConfigCommand, StartCalibrationCommand, StopCalibrationCommand,
                                   SetLedsTransientCommand, SaveButtonBoxConfigCommand>;

inline constexpr const char* CLOSED_CHANNEL_ERROR = "sending on a closed channel";

namespace detail {
struct ChannelCore {
    std::mutex mutex;
    std::deque<DeviceCommand> queue;
    std::size_t senders = 0;
    bool receiver_alive = true;
};
}  // namespace detail

// The sending end: copyable; the channel closes when every sender and the queue are gone.
class CommandSender {
public:
    CommandSender() = default;
    explicit CommandSender(std::shared_ptr<detail::ChannelCore> core);
    CommandSender(const CommandSender& other);
    CommandSender(CommandSender&& other) noexcept;
    CommandSender& operator=(const CommandSender& other);
    CommandSender& operator=(CommandSender&& other) noexcept;
    ~CommandSender();

    // Puts the command at the back of the queue; never blocks. When the worker has ended,
    // the command is handed back with CLOSED_CHANNEL_ERROR.
    struct SendError {
        DeviceCommand command;
        std::string message;
    };
    std::optional<SendError> send(DeviceCommand command) const;

    bool valid() const { return core_ != nullptr; }
    void reset();

private:
    std::shared_ptr<detail::ChannelCore> core_;
};

// The receiving end: move-only, held by the worker.
class CommandReceiver {
public:
    CommandReceiver() = default;
    explicit CommandReceiver(std::shared_ptr<detail::ChannelCore> core) : core_(std::move(core)) {}
    CommandReceiver(CommandReceiver&&) noexcept = default;
    CommandReceiver& operator=(CommandReceiver&& other) noexcept;
    CommandReceiver(const CommandReceiver&) = delete;
    CommandReceiver& operator=(const CommandReceiver&) = delete;
    ~CommandReceiver();

    struct Empty {};
    struct Closed {};
    using Received = std::variant<DeviceCommand, Empty, Closed>;
    // Non-blocking: a command, empty, or closed (no sender left and nothing queued).
    Received try_recv();

private:
    std::shared_ptr<detail::ChannelCore> core_;
};

struct CommandChannel {
    CommandSender sender;
    CommandReceiver receiver;
};
CommandChannel make_command_channel();

// Free-function form used by the pages.
inline std::optional<CommandSender::SendError> send_device_command(const CommandSender& sender, DeviceCommand command) {
    return sender.send(std::move(command));
}

// ---- Shared device state ----------------------------------------------------------------

struct PedalsConfigReport {
    PedalChannelConfig throttle;
    PedalChannelConfig brake;
    PedalChannelConfig clutch;
    bool operator==(const PedalsConfigReport&) const = default;
};
std::string to_debug_string(const PedalsConfigReport& report);

struct HandbrakeStatus {
    std::optional<HandBrakeChannelConfig> pending_config;
    std::string name;
    std::optional<std::string> pending_profile_name;
    std::array<std::uint16_t, 2> live_levels{0, 0};
    bool button_pressed = false;
    bool connected = false;
};

struct PedalsStatus {
    std::string name;
    std::optional<std::string> pending_profile_name;
    SnapshotBox<PedalsConfigReport> pending_report;
    std::array<std::uint16_t, 6> live_levels{0, 0, 0, 0, 0, 0};
    bool connected = false;
};

struct ButtonBoxStatus {
    std::string name;
    std::vector<Rgb> led_colors;
    std::optional<std::string> pending_profile_name;
    std::uint32_t live_input = 0;
    std::optional<std::uint8_t> profile_index;
    bool connected = false;
};

struct SharedDeviceState {
    HandbrakeStatus handbrake_status;
    PedalsStatus pedals_status;
    ButtonBoxStatus button_box_status;
    bool any_connected = false;
};

// A value behind a reader-writer lock. Never take the lock again while holding it.
//
// A write hold whose scope an exception leaves marks the lock as failed: the value may be half
// written. Every later guard, read or write, reports it through `holder_failed()`; callers that
// move values out skip that work, and readers that only show the value may go on using it. The
// mark never clears.
//
// Who sets it: any thread whose write guard is destroyed while an exception unwinds through it.
// The write holds belong to the device worker (connection sequences, LED commands, publication)
// and to the frame update (taking in what the worker read from a newly connected device). Only
// the worker's exceptions are caught further out, by its thread entry, which then ends the
// worker; so in practice the worker alone sets the mark, and once it has, nothing is left that
// could put the value right again. An exception in the frame update is caught nowhere: it ends
// the process (std::terminate), and no later guard is left to see the mark.
template <typename T>
class RwShared {
public:
    class WriteGuard {
    public:
        explicit WriteGuard(RwShared& owner)
            : lock_(owner.mutex_), owner_(owner), exceptions_(std::uncaught_exceptions()) {}
        ~WriteGuard() {
            // Still under the lock: the next holder sees the mark.
            if (std::uncaught_exceptions() > exceptions_) owner_.holder_failed_ = true;
        }
        WriteGuard(const WriteGuard&) = delete;
        WriteGuard& operator=(const WriteGuard&) = delete;

        T& operator*() const { return owner_.value_; }
        T* operator->() const { return &owner_.value_; }
        // An earlier write hold ended in an exception.
        bool holder_failed() const { return owner_.holder_failed_; }

    private:
        std::unique_lock<std::shared_mutex> lock_;
        RwShared& owner_;
        int exceptions_;
    };

    class ReadGuard {
    public:
        explicit ReadGuard(const RwShared& owner) : lock_(owner.mutex_), owner_(owner) {}
        ReadGuard(const ReadGuard&) = delete;
        ReadGuard& operator=(const ReadGuard&) = delete;

        const T& operator*() const { return owner_.value_; }
        const T* operator->() const { return &owner_.value_; }
        bool holder_failed() const { return owner_.holder_failed_; }

    private:
        std::shared_lock<std::shared_mutex> lock_;
        const RwShared& owner_;
    };

    WriteGuard write() { return WriteGuard(*this); }
    ReadGuard read() const { return ReadGuard(*this); }

private:
    mutable std::shared_mutex mutex_;
    T value_{};
    bool holder_failed_ = false;  // guarded by mutex_
};

using SharedState = std::shared_ptr<RwShared<SharedDeviceState>>;
inline SharedState make_shared_state() { return std::make_shared<RwShared<SharedDeviceState>>(); }

}  // namespace quarven
