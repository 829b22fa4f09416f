// The thin hidapi layer: the enumeration policy, error texts and whole-report writes.

#include <gtest/gtest.h>

#include "simhid.hpp"
#include "usb/hid.hpp"

namespace quarven::testing {
namespace {

// Each test starts from a reset simulator and ends by requiring that no unexpected hidapi call was
// made and that every enumeration list was freed.
class HidLayer : public ::testing::Test {
protected:
    void SetUp() override { simhid::reset(); }
    void TearDown() override {
        EXPECT_EQ(simhid::unexpected_calls(), std::vector<std::string>{});
        EXPECT_EQ(simhid::outstanding_enumerations(), 0);
        simhid::reset();
    }
};

TEST_F(HidLayer, NullEnumerationIsAFailureOnlyWithARealErrorText) {
    struct Case {
        std::optional<std::wstring> text;  // hid_error(NULL) after the NULL list; none: it returns NULL
        std::optional<std::string> error;
    };
    // A NULL list means no devices when the error text is a no-device message, "Success" or NULL
    // itself; any other text is a failure prefixed with "hidapi error: ", an unpaired surrogate
    // becoming the replacement character.
    const Case cases[] = {
        {std::wstring(L"No HID devices found in the system."), std::nullopt},
        {std::wstring(L"No HID devices with requested VID/PID found in the system."), std::nullopt},
        {std::wstring(L"Success"), std::nullopt},
        {std::nullopt, std::nullopt},
        {std::wstring(L"Couldn't create udev context"), "hidapi error: Couldn't create udev context"},
        {std::wstring(L"bad \xDC00"), "hidapi error: bad \xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        simhid::reset();
        // When a case has no text, hid_error returns NULL, so the "ignored" text is never read.
        simhid::set_enumerate_failure(c.text.value_or(L"ignored"));
        simhid::hid_error_returns_null(!c.text);
        const auto listed = enumerate_hid_devices();
        if (c.error) {
            ASSERT_FALSE(listed);
            EXPECT_EQ(listed.error(), *c.error);
        } else {
            ASSERT_TRUE(listed);
            EXPECT_TRUE(listed.value().empty());
        }
    }
}

TEST_F(HidLayer, EnumerationIsCopiedAndFreed) {
    simhid::add_device({"/dev/a", 0x5487, 0x5401, std::wstring(L"A")});
    simhid::add_device({"/dev/b", 0x0002, 0x07E7, std::nullopt});
    const auto listed = enumerate_hid_devices();
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed.value().size(), 2u);
    EXPECT_EQ(listed.value()[0].path, "/dev/a");
    EXPECT_EQ(listed.value()[0].product, "A");
    EXPECT_EQ(listed.value()[1].vendor_id, 0x0002);
    EXPECT_EQ(listed.value()[1].product_id, 0x07E7);
    // A device whose product string is null gets no product at all, not an empty text.
    EXPECT_FALSE(listed.value()[1].product);
    // The list is freed exactly once, after its entries have been copied out.
    EXPECT_EQ(simhid::calls_to("hid_free_enumeration").size(), 1u);
}

TEST_F(HidLayer, WritesAreWholeOrFailed) {
    simhid::add_device({"/dev/a", 0x5487, 0x5401, std::nullopt});
    hid_device* dev = hid_open_path("/dev/a");
    ASSERT_NE(dev, nullptr);
    const std::vector<std::uint8_t> report(53, 0x03);
    EXPECT_TRUE(write_report(dev, report));
    // A write reporting 52 of 53 bytes is an error naming both counts, not a partial success.
    simhid::short_write("/dev/a", simhid::starts_with({0x03}), 52);
    auto r = write_report(dev, report);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "hidapi error: short write (52 of 53 bytes)");
    simhid::fail_write("/dev/a", simhid::starts_with({0x03}), L"No such device");
    r = write_report(dev, report);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "hidapi error: No such device");
    EXPECT_TRUE(write_report(dev, {}));  // an empty report is written with a valid pointer

    ReadBuffer buffer;
    // Pre-filling with 0xEE shows read_report zeroes the whole buffer first: bytes past the two
    // received read 0, up to index 63.
    buffer.fill(0xEE);
    simhid::queue_input("/dev/a", {0x01, 0x02});
    const auto n = read_report(dev, buffer, std::chrono::milliseconds(5));
    ASSERT_TRUE(n);
    EXPECT_EQ(n.value(), 2u);
    EXPECT_EQ(buffer[1], 0x02);
    EXPECT_EQ(buffer[2], 0x00);  // cleared before the read
    EXPECT_EQ(buffer[63], 0x00);
    hid_close(dev);
}

TEST_F(HidLayer, ErrorTexts) {
    // With no device the text comes from hid_error(NULL); when that returns NULL a fixed message
    // stands in.
    EXPECT_EQ(hid_error_text(nullptr), "hidapi error: Success");
    simhid::hid_error_returns_null(true);
    EXPECT_EQ(hid_error_text(nullptr), "hidapi error: (could not get error message)");
    EXPECT_EQ(wide_to_utf8(L"\u00e9\U0001F600"), "\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(wide_to_utf8(nullptr), std::nullopt);
    // The strict converter refuses an unpaired surrogate, while the lossy one replaces it with the
    // replacement character.
    EXPECT_EQ(wide_to_utf8(L"a\xD800"), std::nullopt);
    EXPECT_EQ(wide_to_utf8_lossy(L"a\xD800"), "a\xEF\xBF\xBD");
}

}  // namespace
}  // namespace quarven::testing
