// The simulated hidapi keeps hidapi 0.13.1's conventions, so the worker tests mean something.

#include <gtest/gtest.h>
#include <hidapi/hidapi.h>

#include <cwchar>
#include <string>
#include <thread>

#include "simhid.hpp"

namespace {

using simhid::Bytes;
using simhid::Millis;

// Resets the simulated library around each test, and fails any test that leaves an enumeration
// list unfreed.
class SimHid : public ::testing::Test {
protected:
    void SetUp() override { simhid::reset(); }
    void TearDown() override {
        EXPECT_EQ(simhid::outstanding_enumerations(), 0);
        simhid::reset();
    }
};

// Maps a null pointer to "<NULL>", because constructing a std::wstring from a null pointer is
// undefined.
std::wstring text(const wchar_t* s) { return s ? std::wstring(s) : L"<NULL>"; }

// Before any call the error text is "Success". An empty device list makes hid_enumerate return
// null with the "No HID devices" text. A scripted failure replaces that text, and
// hid_error_returns_null makes hid_error itself return null.
TEST_F(SimHid, EmptyEnumerationIsNullWithItsText) {
    EXPECT_EQ(text(hid_error(nullptr)), L"Success");
    EXPECT_EQ(hid_init(), 0);
    EXPECT_EQ(hid_enumerate(0, 0), nullptr);
    EXPECT_EQ(text(hid_error(nullptr)), L"No HID devices found in the system.");

    simhid::set_enumerate_failure(std::wstring(L"Couldn't create udev context"));
    EXPECT_EQ(hid_enumerate(0, 0), nullptr);
    EXPECT_EQ(text(hid_error(nullptr)), L"Couldn't create udev context");

    simhid::hid_error_returns_null(true);
    EXPECT_EQ(hid_error(nullptr), nullptr);
    EXPECT_TRUE(simhid::unexpected_calls().empty());
}

// Devices are listed in the order they were added. A missing product string stays null, and a
// device added with a 60000 ms delay is not present yet.
TEST_F(SimHid, EnumerationListsPresentDevicesInOrder) {
    simhid::add_device({"/dev/hidraw1", 0x5487, 0x5401, std::wstring(L"Pedals")});
    simhid::add_device({"/dev/hidraw2", 0x5479, 0x5403, std::nullopt});
    simhid::add_device({"/dev/hidraw3", 0x0001, 0x07E7, std::nullopt}, Millis{60000});
    hid_device_info* list = hid_enumerate(0, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(text(hid_error(nullptr)), L"Success");
    EXPECT_STREQ(list->path, "/dev/hidraw1");
    EXPECT_EQ(list->vendor_id, 0x5487);
    EXPECT_EQ(text(list->product_string), L"Pedals");
    ASSERT_NE(list->next, nullptr);
    EXPECT_STREQ(list->next->path, "/dev/hidraw2");
    EXPECT_EQ(list->next->product_string, nullptr);
    EXPECT_EQ(list->next->next, nullptr);  // the third is not plugged in yet
    // The list counts as outstanding until hid_free_enumeration is called; TearDown expects zero.
    EXPECT_EQ(simhid::outstanding_enumerations(), 1);
    hid_free_enumeration(list);
}

TEST_F(SimHid, ReadsTimeOutDeliverAndFailOnUnplug) {
    simhid::add_device({"/dev/hidraw1", 0x5487, 0x5401, std::nullopt});
    hid_device* dev = hid_open_path("/dev/hidraw1");
    ASSERT_NE(dev, nullptr);
    unsigned char buf[64] = {};
    // With nothing queued, a 5 ms read times out and returns 0.
    EXPECT_EQ(hid_read_timeout(dev, buf, 64, 5), 0);

    simhid::queue_input("/dev/hidraw1", Bytes(80, 0x11));
    // Eighty bytes are queued into a 64-byte buffer: the read returns 64 and the rest is lost.
    EXPECT_EQ(hid_read_timeout(dev, buf, 64, 5), 64);  // truncated to the buffer
    EXPECT_EQ(buf[63], 0x11);

    // A reply scheduled after a write arrives after its delay, inside a longer read.
    simhid::respond_to("/dev/hidraw1", {0x03, 0x04}, {0x02, 0x09}, Millis{30});
    const unsigned char request[4] = {0x03, 0x04, 0, 0};
    EXPECT_EQ(hid_write(dev, request, 4), 4);
    // The reply is due 30 ms after the write, so a zero-timeout read right away finds nothing, and
    // the 5000 ms read then receives the two bytes.
    EXPECT_EQ(hid_read_timeout(dev, buf, 64, 0), 0);
    EXPECT_EQ(hid_read_timeout(dev, buf, 64, 5000), 2);
    EXPECT_EQ(buf[1], 0x09);

    simhid::fail_read("/dev/hidraw1", L"boom", 1);
    // The scripted failure shows up on the second read here. It sets the handle's error to "boom",
    // and the following good read sets it back to "Success".
    EXPECT_EQ(hid_read_timeout(dev, buf, 64, 0), 0);
    EXPECT_EQ(hid_read_timeout(dev, buf, 64, 0), -1);
    EXPECT_EQ(text(hid_error(dev)), L"boom");
    EXPECT_EQ(hid_read_timeout(dev, buf, 64, 0), 0);
    EXPECT_EQ(text(hid_error(dev)), L"Success");

    simhid::remove_device("/dev/hidraw1");
    // After unplugging, reads fail with the disconnect text and the path can no longer be opened,
    // but the old handle must still be closed before open_handles reaches zero.
    EXPECT_EQ(hid_read_timeout(dev, buf, 64, 10), -1);
    EXPECT_EQ(text(hid_error(dev)), L"hid_read_timeout: unexpected poll error (device disconnected)");
    EXPECT_EQ(hid_open_path("/dev/hidraw1"), nullptr);
    hid_close(dev);
    EXPECT_EQ(simhid::open_handles(), 0);
    EXPECT_TRUE(simhid::unexpected_calls().empty());
}

// The unplug is scheduled 20 ms ahead, so a read blocked for up to 60 s must return -1 when the
// device goes away.
TEST_F(SimHid, UnplugWakesABlockedRead) {
    simhid::add_device({"/dev/hidraw1", 0x5487, 0x5401, std::nullopt});
    simhid::remove_device("/dev/hidraw1", Millis{20});
    hid_device* dev = hid_open_path("/dev/hidraw1");
    ASSERT_NE(dev, nullptr);
    unsigned char buf[64];
    EXPECT_EQ(hid_read_timeout(dev, buf, 64, 60000), -1);
    hid_close(dev);
}

// The stream sends a 64-byte report every 10 ms and keeps at most two unread.
TEST_F(SimHid, FixedRateStreamSendsReadOrNotWithABoundedBacklog) {
    using simhid::Clock;
    const Millis period{10};
    simhid::add_device({"/dev/hidraw1", 0x5487, 0x5401, std::nullopt});
    hid_device* dev = hid_open_path("/dev/hidraw1");
    ASSERT_NE(dev, nullptr);
    unsigned char buf[64] = {};
    const auto start = Clock::now();
    simhid::stream_input_fixed_rate("/dev/hidraw1", Bytes(64, 0x21), period, 2);
    // Never faster than its rate: the k-th report falls due k periods after the start.
    for (int k = 0; k < 4; ++k) {
        ASSERT_EQ(hid_read_timeout(dev, buf, 64, 5000), 64);
        // The k-th read may return no sooner than k periods after the start; for k=3 that is 30
        // ms.
        EXPECT_GE(Clock::now() - start, period * k);
    }
    // Reports keep falling due while nobody reads; only two wait, the others are lost.
    std::this_thread::sleep_for(period * 6);
    const auto drain_start = Clock::now();
    int waiting = 0;
    while (hid_read_timeout(dev, buf, 64, 0) == 64) ++waiting;
    // Reports keep falling due while draining. For example, a 3 ms drain allows 3/10 + 1 = 1 more,
    // so at most 3 can be read.
    const auto fell_due_meanwhile = (Clock::now() - drain_start) / period + 1;
    EXPECT_GE(waiting, 2);
    EXPECT_LE(waiting, 2 + fell_due_meanwhile);
    simhid::stop_stream("/dev/hidraw1");
    std::this_thread::sleep_for(period * 2);
    // Two periods after stop_stream, nothing new arrives.
    EXPECT_EQ(hid_read_timeout(dev, buf, 64, 0), 0);
    hid_close(dev);
    EXPECT_TRUE(simhid::unexpected_calls().empty());
}

TEST_F(SimHid, WritesCanFailOrComeShort) {
    simhid::add_device({"/dev/hidraw1", 0x5487, 0x5401, std::nullopt});
    // The first open fails with a "Permission denied" text and the second succeeds.
    simhid::fail_open("/dev/hidraw1", 1);
    EXPECT_EQ(hid_open_path("/dev/hidraw1"), nullptr);
    EXPECT_NE(text(hid_error(nullptr)).find(L"Permission denied"), std::wstring::npos);
    hid_device* dev = hid_open_path("/dev/hidraw1");
    ASSERT_NE(dev, nullptr);
    const unsigned char report[3] = {0x03, 0x05, 0x00};
    simhid::fail_write("/dev/hidraw1", simhid::starts_with({0x03, 0x05}), L"broken pipe");
    simhid::short_write("/dev/hidraw1", simhid::starts_with({0x03}), 2);
    // Both rules match this report. The failure rule applies first and returns -1; the short-write
    // rule then returns 2; the third write goes through in full.
    EXPECT_EQ(hid_write(dev, report, 3), -1);
    EXPECT_EQ(text(hid_error(dev)), L"broken pipe");
    EXPECT_EQ(hid_write(dev, report, 3), 2);
    EXPECT_EQ(hid_write(dev, report, 3), 3);
    EXPECT_EQ(text(hid_error(dev)), L"Success");
    // Of these three writes, writes_to records just one.
    EXPECT_EQ(simhid::writes_to("/dev/hidraw1").size(), 1u);
    hid_close(dev);
}

// Nonblocking mode, plain hid_read, feature reports, writes on a closed handle and hid_exit are
// all recorded as unexpected. hid_close is not.
TEST_F(SimHid, CallsTheWorkerMustNotMakeAreRecorded) {
    simhid::add_device({"/dev/hidraw1", 0x5487, 0x5401, std::nullopt});
    hid_device* dev = hid_open_path("/dev/hidraw1");
    ASSERT_NE(dev, nullptr);
    unsigned char buf[64];
    hid_set_nonblocking(dev, 1);
    hid_read(dev, buf, 64);
    hid_get_feature_report(dev, buf, 64);
    hid_close(dev);
    hid_write(dev, buf, 64);
    hid_exit();
    const auto unexpected = simhid::unexpected_calls();
    // The five entries follow the order of the calls.
    ASSERT_EQ(unexpected.size(), 5u);
    EXPECT_EQ(unexpected[0], "hid_set_nonblocking");
    EXPECT_EQ(unexpected[3], "hid_write on a closed handle");
    EXPECT_EQ(unexpected[4], "hid_exit");
}

}  // namespace
