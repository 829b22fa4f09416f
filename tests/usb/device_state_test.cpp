// The command channel and the shared device state.

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "usb/device_state.hpp"

namespace quarven::testing {
namespace {

// Reduces a receive result to the command it carries; both Empty and Closed come back as nullopt,
// so a loop over it stops at either.
std::optional<DeviceCommand> received_command(CommandReceiver::Received r) {
    if (auto* c = std::get_if<DeviceCommand>(&r)) return std::move(*c);
    return std::nullopt;
}

// 250 queued sends must come back first in, first out; the uint8_t counter stays below 256, so
// each report byte is distinct.
TEST(CommandChannel, KeepsOrderWithHundredsQueued) {
    auto [sender, receiver] = make_command_channel();
    // send_device_command yields something only when the send fails, so a falsy result means the
    // command was queued.
    for (std::uint8_t i = 0; i < 250; ++i) ASSERT_FALSE(send_device_command(sender, WriteConfigCommand{0, {i}}));
    for (std::uint8_t i = 0; i < 250; ++i) {
        auto c = received_command(receiver.try_recv());
        ASSERT_TRUE(c);
        EXPECT_EQ(std::get<WriteConfigCommand>(*c).report, std::vector<std::uint8_t>{i});
    }
    // Once the queue is drained the channel reads Empty, not Closed, because sender is still
    // alive.
    EXPECT_TRUE(std::holds_alternative<CommandReceiver::Empty>(receiver.try_recv()));
}

TEST(CommandChannel, ClosesWhenEverySenderIsGoneAndTheQueueIsEmpty) {
    auto [sender, receiver] = make_command_channel();
    CommandSender copy = sender;
    CommandSender moved = std::move(copy);  // the moved-from copy does not count
    sender.reset();
    // Still Empty rather than Closed: moved keeps the channel open even though the original sender
    // has been reset.
    EXPECT_TRUE(std::holds_alternative<CommandReceiver::Empty>(receiver.try_recv()));
    ASSERT_FALSE(moved.send(StartCalibrationCommand{1}));
    moved.reset();
    // What is queued is still received before the channel reads closed.
    EXPECT_EQ(received_command(receiver.try_recv()), DeviceCommand(StartCalibrationCommand{1}));
    // Closed appears only when the queue is drained and the last live sender has been reset.
    EXPECT_TRUE(std::holds_alternative<CommandReceiver::Closed>(receiver.try_recv()));
}

TEST(CommandChannel, SendAfterTheReceiverIsGoneHandsTheCommandBack) {
    // Default-constructed here and assigned inside the block so that it outlives the receiver
    // destroyed at the block's end.
    CommandSender sender;
    {
        auto channel = make_command_channel();
        sender = channel.sender;
        ASSERT_FALSE(sender.send(ShutdownCommand{}));
    }
    const DeviceCommand command = SaveButtonBoxConfigCommand{3, {{1, 2, 3}, {4, 5, 6}}};
    // The failed send returns the error text together with the same command, so the caller gets it
    // back instead of losing it.
    auto failed = send_device_command(sender, command);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->message, "sending on a closed channel");
    EXPECT_EQ(failed->command, command);
}

// Four threads each send 100 commands through their own copy of the sender; the device field tags
// the thread and the report byte its position.
TEST(CommandChannel, ManyThreadsMaySend) {
    auto [sender, receiver] = make_command_channel();
    std::vector<std::thread> threads;
    for (std::uint8_t t = 0; t < 4; ++t)
        threads.emplace_back([s = sender, t] {
            for (std::uint8_t i = 0; i < 100; ++i) s.send(WriteConfigCommand{t, {i}});
        });
    for (auto& t : threads) t.join();
    // Resetting the last sender after every thread has joined makes the drain loop end on Closed
    // rather than on timing.
    sender.reset();
    // Starting at -1 lets each thread's first report, 0, pass the greater-than check; interleaving
    // between threads is not checked, only each thread's order and the total of 400.
    std::array<int, 4> last{-1, -1, -1, -1};
    int count = 0;
    while (auto c = received_command(receiver.try_recv())) {
        const auto& w = std::get<WriteConfigCommand>(*c);
        EXPECT_GT(w.report[0], last[w.device]);  // each sender's order is kept
        last[w.device] = w.report[0];
        ++count;
    }
    EXPECT_EQ(count, 400);
}

TEST(SharedDeviceState, StartsEmptyAndDisconnected) {
    SharedState state = make_shared_state();
    const SharedDeviceState s = *state->read();
    EXPECT_FALSE(s.any_connected);
    EXPECT_FALSE(s.pedals_status.connected);
    EXPECT_FALSE(s.pedals_status.pending_report);
    EXPECT_FALSE(s.pedals_status.pending_profile_name);
    EXPECT_EQ(s.pedals_status.live_levels, (std::array<std::uint16_t, 6>{}));
    EXPECT_EQ(s.pedals_status.name, "");
    EXPECT_FALSE(s.handbrake_status.pending_config);
    EXPECT_FALSE(s.handbrake_status.button_pressed);
    EXPECT_EQ(s.handbrake_status.live_levels, (std::array<std::uint16_t, 2>{}));
    EXPECT_TRUE(s.button_box_status.led_colors.empty());
    EXPECT_FALSE(s.button_box_status.profile_index);
    EXPECT_FALSE(s.button_box_status.pending_profile_name);
    EXPECT_EQ(s.button_box_status.live_input, 0u);

    // A write through write() is seen by a later read(); pending_report behaves as an optional
    // that set() fills.
    state->write()->pedals_status.pending_report.set(PedalsConfigReport{});
    EXPECT_TRUE(state->read()->pedals_status.pending_report);
}

// A worker step that throws while it holds the write lock, caught further out as the thread
// entry does: every later holder is told, and the mark stays.
TEST(SharedDeviceState, AWriteHoldEndedByAnExceptionMarksTheLockForGood) {
    SharedState state = make_shared_state();
    // The thread captures a copy of the SharedState handle, which refers to the same state, as the
    // reads after the join show.
    std::thread worker([state] {
        try {
            auto shared = state->write();
            shared->button_box_status.profile_index = 4;
            throw std::runtime_error("out of memory half way");
        } catch (const std::exception&) {
        }
    });
    worker.join();

    // The mark is reported to readers as well as to writers.
    EXPECT_TRUE(state->read().holder_failed());
    {
        auto shared = state->write();
        EXPECT_TRUE(shared.holder_failed());
        EXPECT_EQ(shared->button_box_status.profile_index, 4) << "what was written before the throw stays";
    }
    EXPECT_TRUE(state->write().holder_failed()) << "a later hold that ends normally does not clear it";
}

TEST(SharedDeviceState, HoldsThatDoNotLeaveByAnExceptionLeaveTheLockSound) {
    SharedState state = make_shared_state();
    state->write()->any_connected = true;
    // A read hold left by an exception does not mark the lock.
    try {
        const auto shared = state->read();
        throw std::runtime_error("a reader changes nothing");
    } catch (const std::exception&) {
    }
    {
        auto shared = state->write();
        // The exception is thrown and caught while the hold is alive, so the hold itself ends
        // normally and leaves no mark.
        try {
            throw std::runtime_error("caught inside the hold");
        } catch (const std::exception&) {
        }
    }
    // A hold taken and released normally while another exception is on its way out.
    struct TakesTheLockWhileUnwinding {
        SharedState state;
        ~TakesTheLockWhileUnwinding() { state->write()->any_connected = false; }
    };
    try {
        TakesTheLockWhileUnwinding during{state};
        throw std::runtime_error("unrelated");
    } catch (const std::exception&) {
    }
    const auto shared = state->read();
    EXPECT_FALSE(shared.holder_failed());
    // Confirms the write made from the destructor during unwinding landed.
    EXPECT_FALSE(shared->any_connected);
}

}  // namespace
}  // namespace quarven::testing
