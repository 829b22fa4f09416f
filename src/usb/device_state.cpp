/*
 * Implements the command channel's two ends over one shared core. Senders count themselves in the
 * core under its mutex, and the receiver marks itself gone when destroyed. Each end decides
 * whether the channel is open from those two fields, and commands pass through the core's queue in
 * the order sent.
 */
#include "usb/device_state.hpp"

namespace quarven {

CommandSender::CommandSender(std::shared_ptr<detail::ChannelCore> core) : core_(std::move(core)) {
    if (core_) {
        std::lock_guard lock(core_->mutex);
        ++core_->senders;
    }
}

CommandSender::CommandSender(const CommandSender& other) : CommandSender(other.core_) {}

// The count stays as it is: the counted place moves with the core, and the moved-from sender's
// null core makes its destructor do nothing.
CommandSender::CommandSender(CommandSender&& other) noexcept : core_(std::move(other.core_)) {}

CommandSender& CommandSender::operator=(const CommandSender& other) {
    if (this != &other) {
        // The copy registers the new sender before the move assignment releases the old one, so
        // the count stays above zero when both share a core.
        CommandSender copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CommandSender& CommandSender::operator=(CommandSender&& other) noexcept {
    if (this != &other) {
        reset();
        core_ = std::move(other.core_);
    }
    return *this;
}

CommandSender::~CommandSender() { reset(); }

void CommandSender::reset() {
    if (core_) {
        std::lock_guard lock(core_->mutex);
        --core_->senders;
    }
    core_.reset();
}

std::optional<CommandSender::SendError> CommandSender::send(DeviceCommand command) const {
    if (core_) {
        std::lock_guard lock(core_->mutex);
        if (core_->receiver_alive) {
            core_->queue.push_back(std::move(command));
            return std::nullopt;
        }
    }
    // The command is still intact here, because it is moved only into the queue.
    return SendError{std::move(command), CLOSED_CHANNEL_ERROR};
}

CommandReceiver& CommandReceiver::operator=(CommandReceiver&& other) noexcept {
    if (this != &other) {
        // Moving the old core into a temporary runs the destructor on it, closing that channel
        // before the new core is taken.
        CommandReceiver old(std::move(*this));
        core_ = std::move(other.core_);
    }
    return *this;
}

CommandReceiver::~CommandReceiver() {
    if (core_) {
        // Declared before the lock, so the queued commands are destroyed after the mutex is
        // released.
        std::deque<DeviceCommand> dropped;
        std::lock_guard lock(core_->mutex);
        core_->receiver_alive = false;
        dropped.swap(core_->queue);
    }
}

CommandReceiver::Received CommandReceiver::try_recv() {
    if (!core_) return Closed{};
    std::lock_guard lock(core_->mutex);
    if (!core_->queue.empty()) {
        Received received(std::in_place_index<0>, std::move(core_->queue.front()));
        core_->queue.pop_front();
        return received;
    }
    // Queued commands are delivered first, so those sent before the last sender went away still
    // arrive.
    if (core_->senders == 0) return Closed{};
    return Empty{};
}

CommandChannel make_command_channel() {
    auto core = std::make_shared<detail::ChannelCore>();
    return CommandChannel{CommandSender(core), CommandReceiver(core)};
}

std::string to_debug_string(const PedalsConfigReport& report) {
    return "PedalsConfigReport { throttle: " + to_debug_string(report.throttle) +
           ", brake: " + to_debug_string(report.brake) + ", clutch: " + to_debug_string(report.clutch) + " }";
}

}  // namespace quarven
