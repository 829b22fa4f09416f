#pragma once
// The worker's thin layer over hidapi: enumeration copied into our own records, whole-report
// writes, zeroed 64-byte reads, and hidapi's error texts as UTF-8 lines. The worker calls only
// hid_init, hid_enumerate(0, 0), hid_free_enumeration, hid_open_path, hid_write,
// hid_read_timeout, hid_close and hid_error, all from its own thread.

#include <hidapi/hidapi.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "config/result.hpp"
#include "usb/device/reports.hpp"

namespace quarven {

// One HID device of the enumeration.
struct HidEntry {
    std::string path;
    std::uint16_t vendor_id = 0;
    std::uint16_t product_id = 0;
    std::optional<std::string> product;  // absent when the library has none or it is not valid text
};

using ReadBuffer = std::array<std::uint8_t, REPORT_LEN>;

// hidapi's wide strings (UTF-32 on Linux) as UTF-8. The strict form gives nothing for NULL or for
// a string holding a surrogate or a value above U+10FFFF; the lossy form writes U+FFFD for those.
std::optional<std::string> wide_to_utf8(const wchar_t* text);
std::string wide_to_utf8_lossy(const wchar_t* text);

// "hidapi error: " and hid_error's text for `dev` (NULL: the library's global error), or
// "hidapi error: (could not get error message)" when there is none.
std::string hid_error_text(hid_device* dev);

// hid_init, once per process. False when it fails.
bool hid_library_start();

// Every HID device. hid_enumerate gives NULL both when nothing is found and on a failure; only a
// real failure text from hid_error(NULL) makes it an error, otherwise the list is empty.
Result<std::vector<HidEntry>> enumerate_hid_devices();

// Writes the whole report; a short count is a failure.
Result<void> write_report(hid_device* dev, std::span<const std::uint8_t> report);

// Clears the buffer, reads one report with a time-out; the count read (0 on a time-out).
Result<std::size_t> read_report(hid_device* dev, ReadBuffer& buffer, std::chrono::milliseconds timeout);

namespace detail {
// Lets tests start the library again in the same process.
void forget_hid_library_start();
}  // namespace detail

}  // namespace quarven
