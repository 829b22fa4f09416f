/*
 * Wraps the hidapi calls the worker needs, so callers get owned records, Result values and UTF-8
 * text instead of raw lists, signed counts and wide strings. enumerate_hid_devices copies each
 * listed device into a HidEntry and frees hidapi's list before returning, so no library pointer
 * outlives the call. write_report and read_report turn hidapi's counts into success or an error
 * string from hid_error_text. hid_library_start must succeed before enumeration or I/O.
 */
#include "usb/hid.hpp"

#include <algorithm>
#include <atomic>
#include <cwchar>

namespace quarven {

namespace {

// Set once hid_init has succeeded so later starts skip it; cleared only by
// detail::forget_hid_library_start.
std::atomic<bool> g_hid_started{false};

// A Unicode scalar value: at most U+10FFFF and outside the surrogate range U+D800 to U+DFFF, the
// only code points UTF-8 may encode.
bool is_scalar_value(std::uint32_t c) { return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }

// Encodes one scalar value in one to four bytes chosen by range; callers pass only values that
// passed is_scalar_value. Example: U+00E9 is below 0x800, so it becomes 0xC0|0x03 = 0xC3 then
// 0x80|0x29 = 0xA9.
void append_utf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The texts hid_error(NULL) gives after hid_enumerate found nothing without failing.
bool means_nothing_found(const wchar_t* text) {
    // A null text also counts as nothing found, so a failure without any message yields an empty
    // list rather than an error.
    return text == nullptr || std::wcscmp(text, L"Success") == 0 ||
           std::wcscmp(text, L"No HID devices found in the system.") == 0 ||
           std::wcscmp(text, L"No HID devices with requested VID/PID found in the system.") == 0;
}

}  // namespace

// Fails as a whole on the first invalid unit, so a product name is either fully converted or
// absent; an empty wide string gives a present, empty string.
std::optional<std::string> wide_to_utf8(const wchar_t* text) {
    if (text == nullptr) return std::nullopt;
    std::string out;
    for (const wchar_t* p = text; *p != L'\0'; ++p) {
        const auto c = static_cast<std::uint32_t>(*p);
        if (!is_scalar_value(c)) return std::nullopt;
        append_utf8(out, c);
    }
    return out;
}

// Never fails: each invalid unit becomes U+FFFD and NULL gives an empty string, so error texts can
// always be printed.
std::string wide_to_utf8_lossy(const wchar_t* text) {
    std::string out;
    if (text == nullptr) return out;
    for (const wchar_t* p = text; *p != L'\0'; ++p) {
        const auto c = static_cast<std::uint32_t>(*p);
        append_utf8(out, is_scalar_value(c) ? c : 0xFFFD);
    }
    return out;
}

std::string hid_error_text(hid_device* dev) {
    const wchar_t* text = hid_error(dev);
    if (text == nullptr) return "hidapi error: (could not get error message)";
    return "hidapi error: " + wide_to_utf8_lossy(text);
}

bool hid_library_start() {
    if (g_hid_started.load()) return true;
    if (hid_init() != 0) return false;
    g_hid_started.store(true);
    return true;
}

void detail::forget_hid_library_start() { g_hid_started.store(false); }

Result<std::vector<HidEntry>> enumerate_hid_devices() {
    // Zero vendor and product ids ask hidapi for every HID device.
    hid_device_info* list = hid_enumerate(0, 0);
    if (list == nullptr) {
        const wchar_t* text = hid_error(nullptr);
        if (!means_nothing_found(text)) return make_error("hidapi error: " + wide_to_utf8_lossy(text));
        return std::vector<HidEntry>{};
    }
    std::vector<HidEntry> entries;
    for (const hid_device_info* info = list; info != nullptr; info = info->next) {
        // An entry without a path could not be opened with hid_open_path, so it is left out.
        if (info->path == nullptr) continue;
        entries.push_back({info->path, info->vendor_id, info->product_id, wide_to_utf8(info->product_string)});
    }
    hid_free_enumeration(list);
    return entries;
}

Result<void> write_report(hid_device* dev, std::span<const std::uint8_t> report) {
    static const std::uint8_t empty = 0;
    // An empty span's data() may be null, so hidapi is pointed at a one-byte static while the
    // length passed stays 0.
    const int written = hid_write(dev, report.empty() ? &empty : report.data(), report.size());
    // Success needs the full length: 3 bytes written of a 4-byte report falls through to the
    // short-write error below.
    if (written >= 0 && static_cast<std::size_t>(written) == report.size()) return {};
    if (written < 0) return make_error(hid_error_text(dev));
    return make_error("hidapi error: short write (" + std::to_string(written) + " of " + std::to_string(report.size()) +
                      " bytes)");
}

Result<std::size_t> read_report(hid_device* dev, ReadBuffer& buffer, std::chrono::milliseconds timeout) {
    // Zeroed first so bytes past a short read hold 0 rather than an earlier report.
    buffer.fill(0);
    const int n = hid_read_timeout(dev, buffer.data(), buffer.size(), static_cast<int>(timeout.count()));
    if (n < 0) return make_error(hid_error_text(dev));
    // Capped at the buffer size so the caller's span over the buffer never runs past its end; 0
    // means the time-out passed without a report.
    return std::min(static_cast<std::size_t>(n), buffer.size());
}

}  // namespace quarven
