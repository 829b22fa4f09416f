#pragma once
// A simulated hidapi (0.13.1 signatures and conventions) for tests: the C functions of
// <hidapi/hidapi.h>, backed by simulated devices that the test steers through this interface.
//
// Conventions copied from hidapi 0.13.1 on Linux (hidraw):
// - hid_enumerate returns NULL when nothing is found, with hid_error(NULL) giving
//   L"No HID devices found in the system."; hid_error gives L"Success" when there was no error.
// - hid_read_timeout blocks in real time until a report is ready or the time-out passes; it
//   returns the report's size (truncated to the buffer), 0 on a time-out, and -1 on a device
//   that was unplugged, with L"hid_read_timeout: unexpected poll error (device disconnected)".
// - hid_write returns the number of bytes written, or -1.
// The worker may call only hid_init, hid_enumerate(0, 0), hid_free_enumeration, hid_open_path,
// hid_write, hid_read_timeout, hid_close and hid_error. Every other hidapi function, and misuse
// such as a call on a closed handle, is recorded in unexpected_calls(), which tests expect empty.
//
// Everything is guarded by one mutex: the test thread steers while the worker thread calls.
// Callbacks (responders, predicates, the call observer) run under that mutex and must not call
// back into this interface.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace simhid {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using Millis = std::chrono::milliseconds;

struct SimDevice {
    std::string path;
    std::uint16_t vendor_id = 0;
    std::uint16_t product_id = 0;
    std::optional<std::wstring> product;  // none: the entry's product_string is NULL
};

struct Reply {
    Millis delay{0};  // after the write that caused it
    Bytes bytes;
};
// Called with every successfully written report; what it returns is queued as input.
using Responder = std::function<std::vector<Reply>(const Bytes& written)>;
using WritePredicate = std::function<bool(const Bytes& written)>;

struct Call {
    Clock::time_point time;  // when the call started
    Clock::time_point end;   // when it returned
    std::string function;    // "hid_write", ...
    std::string path;        // of the handle, or the argument of hid_open_path
    Bytes data;              // written bytes, or the bytes a read returned
    std::size_t length = 0;  // length argument of hid_write / hid_read_timeout
    int timeout_ms = 0;      // hid_read_timeout
    long result = 0;         // return value (1/0 for pointers: non-NULL / NULL)
    std::thread::id thread;
    bool unexpected = false;  // a call the worker must not make (function holds its description)
};

// Forgets every device, handle, rule, log entry and setting.
void reset();

// Plug a device in, optionally only after a delay. Devices enumerate in the order they were added.
void add_device(const SimDevice& identity, Millis appear_after = Millis{0});
// Unplug now (or after a delay): it leaves the enumeration, and reads on open handles return -1
// with the disconnect text. A device added again with the same path is a new device.
void remove_device(const std::string& path, Millis after = Millis{0});

void set_init_result(int result);
// Makes hid_enumerate return NULL with this global error text (none: back to normal).
void set_enumerate_failure(std::optional<std::wstring> error_text);
// The next `times` opens of the path fail (-1: every open), as when access rights are missing.
void fail_open(const std::string& path, int times = -1);
// hid_error returns NULL instead of a text.
void hid_error_returns_null(bool on);

// Input: a report that becomes readable `delay` from now, or one that repeats every `period`.
void queue_input(const std::string& path, const Bytes& report, Millis delay = Millis{0});
void stream_input(const std::string& path, const Bytes& report, Millis period);
// A device sending at a fixed rate (its USB polling rate), read or not: a report falls due every
// `period` from now on, reports not yet read wait in order, and once `backlog` wait, further ones
// are lost (as with a full hidraw buffer). Unlike stream_input, the rate does not slow down with
// the reader's wake-up delays. stop_stream ends it and drops what waits.
void stream_input_fixed_rate(const std::string& path, const Bytes& report, Millis period, std::size_t backlog = 64);
void stop_stream(const std::string& path);
// A written report that starts with `prefix` makes the device answer with `reply` after `delay`.
void respond_to(const std::string& path, const Bytes& prefix, const Bytes& reply, Millis delay = Millis{0});
void set_responder(const std::string& path, Responder responder);

// The next `times` writes matching the predicate fail with -1 and this hid_error text
// (-1 times: every matching write).
void fail_write(const std::string& path, WritePredicate matches, const std::wstring& error_text, int times = 1);
// The next `times` matching writes report `written` bytes instead of the full length.
void short_write(const std::string& path, WritePredicate matches, int written, int times = 1);
// The read after `skip` further reads fails with -1 and this text (once).
void fail_read(const std::string& path, const std::wstring& error_text, int skip = 0);

// Writes starting with these bytes.
WritePredicate starts_with(Bytes prefix);

// The log of every call, in order.
std::vector<Call> calls();
std::vector<Call> calls_to(const std::string& function);
// Successful writes (bytes) to a path, in order.
std::vector<Bytes> writes_to(const std::string& path);
std::vector<std::string> unexpected_calls();
// Number of lists returned by hid_enumerate and not yet freed.
int outstanding_enumerations();
// Handles opened and not yet closed.
int open_handles();
// Called (under the lock) after every call, whether the log keeps it or not.
void set_call_observer(std::function<void(const Call&)> observer);
// Whether calls are kept for calls(), calls_to(), writes_to() and unexpected_calls(): on at the
// start and after reset(). Off, what was kept is dropped and nothing more is, so a program that
// runs for hours with a streaming device does not grow; the call observer still sees every call.
void keep_call_log(bool keep);

// Applies a scenario text (format in README.md): devices, replies, input, unplugging, refused
// opens. Returns the first bad line's description, or nothing when all of it was applied.
std::optional<std::string> apply_scenario(const std::string& text);

// Polls `pred` until it is true or the time-out passes; returns its last value.
bool wait_until(const std::function<bool()>& pred, Millis timeout = Millis{10000});

}  // namespace simhid
