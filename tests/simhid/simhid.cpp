/*
 * Implements hidapi's C entry points over simulated devices held in process, together with the
 * steering and inspection functions tests call. All state lives in one State object guarded by a
 * single mutex. Steering calls such as add_device, queue_input, respond_to and the fault setters
 * change Device records, while the hidapi functions read and consume them and log each call as a
 * Call. A write matching a response rule or responder queues timed input reports, and
 * hid_read_timeout waits on the condition variable until a report, a disconnect, a close or its
 * deadline. Handles and enumeration lists are tracked so that misuse and functions outside the
 * expected set are recorded as unexpected calls instead of touching memory.
 */
#include "simhid.hpp"

#include <hidapi/hidapi.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <memory>
#include <mutex>
#include <set>

namespace simhid {
namespace {

// Texts hid_error hands out. kSuccess stands for "no error recorded".
const wchar_t* const kSuccess = L"Success";
const wchar_t* const kNoDevices = L"No HID devices found in the system.";
const wchar_t* const kNoMatchingDevices = L"No HID devices with requested VID/PID found in the system.";
const wchar_t* const kDisconnected = L"hid_read_timeout: unexpected poll error (device disconnected)";

// A report that becomes readable at `ready`.
struct PendingReport {
    Clock::time_point ready;
    Bytes bytes;
};

// A report repeated every period. In the plain mode, a read that takes it sets next to now +
// period, so reports missed while nobody reads are not stored up.
struct Stream {
    Bytes bytes;
    Millis period;
    Clock::time_point next;
    // A fixed-rate stream: `next` is when the next report falls due; `waiting` are due and unread.
    bool fixed_rate = false;
    std::size_t backlog = 0;
    std::size_t waiting = 0;

    // Fixed rate: counts the reports that fell due up to `now`, keeping at most `backlog`.
    void catch_up(Clock::time_point now) {
        // Worked example with period 10 ms, next at t=100 and now=135: due = 35/10 + 1 = 4 (the
        // reports at 100, 110, 120 and 130). waiting becomes min(backlog, waiting + 4) and next
        // becomes 140. With a backlog of 0, waiting stays 0.
        if (!fixed_rate || now < next) return;
        const auto due = static_cast<std::size_t>((now - next) / period) + 1;
        waiting = std::min(backlog, waiting + due);
        next += period * static_cast<Millis::rep>(due);
    }
    // In fixed-rate mode, sent() gives the time of the oldest waiting report. With next=140,
    // period 10 and waiting 2, that is 120.
    bool ready(Clock::time_point now) const { return fixed_rate ? waiting > 0 : next <= now; }
    // When the report it would hand out now was sent.
    Clock::time_point sent() const { return fixed_rate ? next - period * static_cast<Millis::rep>(waiting) : next; }
};

// Every rule whose prefix starts a write queues its reply, delayed from the write's start.
struct ResponseRule {
    Bytes prefix;
    Bytes reply;
    Millis delay;
};

// remaining drops by one per matching write and the fault is erased on reaching 0. A value of 0 or
// below is never decremented, so such a fault keeps matching.
struct WriteFault {
    WritePredicate matches;
    bool short_write = false;
    int written = 0;
    std::wstring error_text;
    int remaining = 1;  // -1: forever
};

// The next `skip` read calls go ahead and the one after fails with error_text. The fault then
// clears itself.
struct ReadFault {
    std::wstring error_text;
    int skip = 0;
};

// One record per add_device. Several records may share a path, and steering calls act on the
// newest.
struct Device {
    SimDevice identity;
    Clock::time_point appear_at;
    std::optional<Clock::time_point> vanish_at;
    // Counts down with each refused hid_open_path. At 0, opens succeed.
    int open_failures = 0;            // -1: forever
    std::deque<PendingReport> input;  // sorted by ready time
    std::optional<Stream> stream;
    std::vector<ResponseRule> rules;
    Responder responder;
    std::vector<WriteFault> write_faults;
    std::optional<ReadFault> read_fault;

    // Present on the half-open interval [appear_at, vanish_at).
    bool present(Clock::time_point now) const { return now >= appear_at && (!vanish_at || now < *vanish_at); }
};

}  // namespace
}  // namespace simhid

// The handle type the header declares opaquely.
struct hid_device_ {
    // Bound to one device record for the handle's whole life, even if a newer device with the same
    // path is added later.
    std::shared_ptr<simhid::Device> device;
    std::wstring error;  // empty: no error ("Success")
    bool has_error = false;
    bool closed = false;
};

namespace simhid {
namespace {

// Shared by every function here. Each access takes `mutex`, and `changed` wakes readers blocked in
// hid_read_timeout.
struct State {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::shared_ptr<Device>> devices;
    // Handles are owned here and kept after hid_close, marked closed, until reset. A later call
    // with one can then be recognised as a call on a closed handle.
    std::vector<std::unique_ptr<hid_device_>> handles;
    // Heads of lists returned by hid_enumerate and not yet freed.
    std::set<hid_device_info*> enumerations;
    bool keep_log = true;  // calls and unexpected calls are kept for the tests to read
    std::vector<Call> log;
    std::vector<std::string> unexpected;
    std::function<void(const Call&)> observer;
    int init_result = 0;
    std::optional<std::wstring> enumerate_failure;
    // When set, hid_error returns NULL instead of any text.
    bool error_null = false;
    std::wstring global_error;
    bool global_has_error = false;
};

// Created on first use by whichever thread calls first.
State& state() {
    // Never destroyed: a worker thread may still call in while the process exits.
    static State* s = new State;
    return *s;
}

using Lock = std::unique_lock<std::mutex>;

// A null text clears the global error. Otherwise the text is copied.
void set_global_error(State& s, const std::wstring* text) {
    s.global_has_error = text != nullptr;
    s.global_error = text ? *text : std::wstring();
}

// Same as set_global_error, for the error of one handle.
void set_handle_error(hid_device_* dev, const std::wstring* text) {
    dev->has_error = text != nullptr;
    dev->error = text ? *text : std::wstring();
}

// Devices with this path, newest last.
std::vector<std::shared_ptr<Device>> devices_at(State& s, const std::string& path) {
    std::vector<std::shared_ptr<Device>> found;
    for (auto& d : s.devices)
        if (d->identity.path == path) found.push_back(d);
    return found;
}

// The device a steering call refers to: the newest one with that path.
std::shared_ptr<Device> device_at(State& s, const std::string& path) {
    auto found = devices_at(s, path);
    return found.empty() ? nullptr : found.back();
}

// The observer runs with the mutex held, so it must not call any function here. Each of them locks
// the same non-recursive mutex.
void log_call(State& s, Call call) {
    call.end = Clock::now();
    call.thread = std::this_thread::get_id();
    if (s.observer) s.observer(call);
    if (s.keep_log) s.log.push_back(std::move(call));
}

// Recorded twice: in the unexpected list, and in the call log as a Call with result -1 and the
// unexpected flag.
void unexpected(State& s, const std::string& what) {
    if (s.keep_log) s.unexpected.push_back(what);
    Call call;
    call.time = Clock::now();
    call.function = what;
    call.result = -1;
    call.unexpected = true;
    log_call(s, std::move(call));
}

// The pointer is compared against the owned handles before anything reads through it, so a NULL or
// foreign pointer is only recorded. The checks run in order: NULL, unknown, closed.
bool handle_usable(State& s, hid_device* dev, const char* function) {
    if (dev == nullptr) {
        unexpected(s, std::string(function) + " with a NULL handle");
        return false;
    }
    const bool known = std::any_of(s.handles.begin(), s.handles.end(), [&](auto& h) { return h.get() == dev; });
    if (!known) {
        unexpected(s, std::string(function) + " with an unknown handle");
        return false;
    }
    if (dev->closed) {
        unexpected(s, std::string(function) + " on a closed handle");
        return false;
    }
    return true;
}

// upper_bound puts the report after any with the same ready time, so reports due together are read
// in the order they were queued.
void queue_sorted(Device& d, PendingReport report) {
    auto pos = std::upper_bound(d.input.begin(), d.input.end(), report.ready,
                                [](Clock::time_point t, const PendingReport& p) { return t < p.ready; });
    d.input.insert(pos, std::move(report));
}

// malloc'd so that free_list, and any caller freeing enumeration strings with free, can release
// it.
wchar_t* wide_copy(const std::wstring& s) {
    auto* out = static_cast<wchar_t*>(std::malloc((s.size() + 1) * sizeof(wchar_t)));
    std::wmemcpy(out, s.c_str(), s.size() + 1);
    return out;
}

// Frees an enumeration list as hid_enumerate built it.
void free_list(hid_device_info* list) {
    // Frees exactly the fields hid_enumerate allocates, node by node.
    while (list) {
        hid_device_info* next = list->next;
        std::free(list->path);
        std::free(list->product_string);
        std::free(list->manufacturer_string);
        std::free(list->serial_number);
        std::free(list);
        list = next;
    }
}

}  // namespace

// Frees outstanding enumeration lists, then destroys every device and handle object and restores
// the default settings. Any waiting reader is woken.
void reset() {
    State& s = state();
    Lock lock(s.mutex);
    for (hid_device_info* list : s.enumerations) free_list(list);
    s.enumerations.clear();
    s.devices.clear();
    s.handles.clear();
    s.keep_log = true;
    s.log.clear();
    s.unexpected.clear();
    s.observer = nullptr;
    s.init_result = 0;
    s.enumerate_failure.reset();
    s.error_null = false;
    set_global_error(s, nullptr);
    s.changed.notify_all();
}

// Never replaces an existing record with the same path. The new record becomes the newest and is
// the one later steering calls act on.
void add_device(const SimDevice& identity, Millis appear_after) {
    State& s = state();
    Lock lock(s.mutex);
    auto d = std::make_shared<Device>();
    d->identity = identity;
    d->appear_at = Clock::now() + appear_after;
    s.devices.push_back(std::move(d));
    s.changed.notify_all();
}

// Applies to every record with this path, and only ever moves a vanish time earlier.
void remove_device(const std::string& path, Millis after) {
    State& s = state();
    Lock lock(s.mutex);
    const auto when = Clock::now() + after;
    for (auto& d : devices_at(s, path))
        if (!d->vanish_at || *d->vanish_at > when) d->vanish_at = when;
    s.changed.notify_all();
}

void set_init_result(int result) {
    State& s = state();
    Lock lock(s.mutex);
    s.init_result = result;
}

void set_enumerate_failure(std::optional<std::wstring> error_text) {
    State& s = state();
    Lock lock(s.mutex);
    s.enumerate_failure = std::move(error_text);
}

// A positive count refuses that many opens, -1 refuses every open, and 0 allows opens again.
void fail_open(const std::string& path, int times) {
    State& s = state();
    Lock lock(s.mutex);
    if (auto d = device_at(s, path)) d->open_failures = times;
}

void hid_error_returns_null(bool on) {
    State& s = state();
    Lock lock(s.mutex);
    s.error_null = on;
}

void queue_input(const std::string& path, const Bytes& report, Millis delay) {
    State& s = state();
    Lock lock(s.mutex);
    // The delay counts from now. A path with no device is ignored, as in every steering call
    // below.
    if (auto d = device_at(s, path)) queue_sorted(*d, {Clock::now() + delay, report});
    s.changed.notify_all();
}

void stream_input(const std::string& path, const Bytes& report, Millis period) {
    State& s = state();
    Lock lock(s.mutex);
    // The first report is readable at once, since next is now.
    if (auto d = device_at(s, path)) d->stream = Stream{report, period, Clock::now()};
    s.changed.notify_all();
}

void stream_input_fixed_rate(const std::string& path, const Bytes& report, Millis period, std::size_t backlog) {
    State& s = state();
    Lock lock(s.mutex);
    if (auto d = device_at(s, path)) {
        // The period is at least 1 ms because catch_up divides by it.
        Stream stream{report, std::max(period, Millis{1}), Clock::now()};
        stream.fixed_rate = true;
        stream.backlog = backlog;
        d->stream = std::move(stream);
    }
    s.changed.notify_all();
}

// Reports already queued with queue_input stay queued.
void stop_stream(const std::string& path) {
    State& s = state();
    Lock lock(s.mutex);
    if (auto d = device_at(s, path)) d->stream.reset();
}

// Rules accumulate. All rules that match a write fire, in the order they were added.
void respond_to(const std::string& path, const Bytes& prefix, const Bytes& reply, Millis delay) {
    State& s = state();
    Lock lock(s.mutex);
    if (auto d = device_at(s, path)) d->rules.push_back({prefix, reply, delay});
}

void set_responder(const std::string& path, Responder responder) {
    State& s = state();
    Lock lock(s.mutex);
    if (auto d = device_at(s, path)) d->responder = std::move(responder);
}

// Faults are appended. hid_write applies only the first matching fault in this list.
void fail_write(const std::string& path, WritePredicate matches, const std::wstring& error_text, int times) {
    State& s = state();
    Lock lock(s.mutex);
    if (auto d = device_at(s, path)) d->write_faults.push_back({std::move(matches), false, 0, error_text, times});
}

void short_write(const std::string& path, WritePredicate matches, int written, int times) {
    State& s = state();
    Lock lock(s.mutex);
    if (auto d = device_at(s, path)) d->write_faults.push_back({std::move(matches), true, written, L"", times});
}

void fail_read(const std::string& path, const std::wstring& error_text, int skip) {
    State& s = state();
    Lock lock(s.mutex);
    if (auto d = device_at(s, path)) d->read_fault = ReadFault{error_text, skip};
}

// Matches a write whose first bytes equal prefix. An empty prefix matches every write.
WritePredicate starts_with(Bytes prefix) {
    return [prefix = std::move(prefix)](const Bytes& written) {
        return written.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), written.begin());
    };
}

std::vector<Call> calls() {
    State& s = state();
    Lock lock(s.mutex);
    return s.log;
}

// calls() takes a copy under the lock, so filtering here needs no lock.
std::vector<Call> calls_to(const std::string& function) {
    std::vector<Call> out;
    for (auto& c : calls())
        if (c.function == function) out.push_back(std::move(c));
    return out;
}

// Only writes that returned their full length count, so faulted writes, short writes and writes to
// absent devices are left out.
std::vector<Bytes> writes_to(const std::string& path) {
    std::vector<Bytes> out;
    for (auto& c : calls())
        if (c.function == "hid_write" && c.path == path && c.result == static_cast<long>(c.length))
            out.push_back(std::move(c.data));
    return out;
}

std::vector<std::string> unexpected_calls() {
    State& s = state();
    Lock lock(s.mutex);
    return s.unexpected;
}

int outstanding_enumerations() {
    State& s = state();
    Lock lock(s.mutex);
    return static_cast<int>(s.enumerations.size());
}

int open_handles() {
    State& s = state();
    Lock lock(s.mutex);
    return static_cast<int>(std::count_if(s.handles.begin(), s.handles.end(), [](auto& h) { return !h->closed; }));
}

// Turning the log off also drops what was kept. The observer still sees every call.
void keep_call_log(bool keep) {
    State& s = state();
    Lock lock(s.mutex);
    s.keep_log = keep;
    if (!keep) {
        s.log = {};
        s.unexpected = {};
    }
}

void set_call_observer(std::function<void(const Call&)> observer) {
    State& s = state();
    Lock lock(s.mutex);
    s.observer = std::move(observer);
}

// Polls every millisecond without holding the mutex. The predicate is tested once more at the
// deadline, so a condition that becomes true just then still counts.
bool wait_until(const std::function<bool()>& pred, Millis timeout) {
    const auto deadline = Clock::now() + timeout;
    while (true) {
        if (pred()) return true;
        if (Clock::now() >= deadline) return pred();
        std::this_thread::sleep_for(Millis{1});
    }
}

}  // namespace simhid

// ---- The hidapi C functions ---------------------------------------------------------------

using simhid::Call;
using simhid::Clock;
using simhid::Lock;
using simhid::state;

extern "C" {

// Returns the configured result. A nonzero result also sets the global error text.
int HID_API_EXPORT HID_API_CALL hid_init(void) {
    auto& s = state();
    Lock lock(s.mutex);
    Call call;
    call.time = Clock::now();
    call.function = "hid_init";
    call.result = s.init_result;
    if (s.init_result == 0) {
        simhid::set_global_error(s, nullptr);
    } else {
        const std::wstring text = L"Failed to initialize the simulated HID library";
        simhid::set_global_error(s, &text);
    }
    simhid::log_call(s, std::move(call));
    return s.init_result;
}

// A vendor or product id is recorded as unexpected but still filters the list. Nodes follow the
// order devices were added, counting only those present now.
struct hid_device_info HID_API_EXPORT* HID_API_CALL hid_enumerate(unsigned short vendor_id, unsigned short product_id) {
    auto& s = state();
    Lock lock(s.mutex);
    Call call;
    call.time = Clock::now();
    call.function = "hid_enumerate";
    if (vendor_id != 0 || product_id != 0) simhid::unexpected(s, "hid_enumerate with a vendor or product id");
    simhid::set_global_error(s, nullptr);
    if (s.enumerate_failure) {
        simhid::set_global_error(s, &*s.enumerate_failure);
        call.result = 0;
        simhid::log_call(s, std::move(call));
        return nullptr;
    }
    const auto now = Clock::now();
    hid_device_info* head = nullptr;
    hid_device_info** tail = &head;
    for (auto& d : s.devices) {
        if (!d->present(now)) continue;
        if (vendor_id != 0 && d->identity.vendor_id != vendor_id) continue;
        if (product_id != 0 && d->identity.product_id != product_id) continue;
        // calloc zero-fills the node, so next and every field not set below start out null or
        // zero.
        auto* info = static_cast<hid_device_info*>(std::calloc(1, sizeof(hid_device_info)));
        info->path = strdup(d->identity.path.c_str());
        info->vendor_id = d->identity.vendor_id;
        info->product_id = d->identity.product_id;
        info->serial_number = simhid::wide_copy(L"");
        info->manufacturer_string = simhid::wide_copy(L"");
        info->product_string = d->identity.product ? simhid::wide_copy(*d->identity.product) : nullptr;
        info->interface_number = 0;
        info->bus_type = HID_API_BUS_USB;
        *tail = info;
        tail = &info->next;
    }
    if (head == nullptr) {
        const std::wstring text = (vendor_id == 0 && product_id == 0) ? simhid::kNoDevices : simhid::kNoMatchingDevices;
        simhid::set_global_error(s, &text);
    } else {
        // Only non-empty lists are tracked. A NULL return needs no freeing.
        s.enumerations.insert(head);
    }
    call.result = head ? 1 : 0;
    simhid::log_call(s, std::move(call));
    return head;
}

// NULL is accepted silently. A list this library did not return, or one already freed, is not
// freed again, only recorded.
void HID_API_EXPORT HID_API_CALL hid_free_enumeration(struct hid_device_info* devs) {
    auto& s = state();
    Lock lock(s.mutex);
    Call call;
    call.time = Clock::now();
    call.function = "hid_free_enumeration";
    if (devs != nullptr) {
        if (s.enumerations.erase(devs) == 0) {
            simhid::unexpected(s, "hid_free_enumeration of a list it did not return");
        } else {
            simhid::free_list(devs);
        }
    }
    simhid::log_call(s, std::move(call));
}

HID_API_EXPORT hid_device* HID_API_CALL hid_open_path(const char* path) {
    auto& s = state();
    Lock lock(s.mutex);
    Call call;
    call.time = Clock::now();
    call.function = "hid_open_path";
    // Only the unexpected entry is logged here. No hid_open_path call is recorded.
    if (path == nullptr) {
        simhid::unexpected(s, "hid_open_path with a NULL path");
        return nullptr;
    }
    call.path = path;
    simhid::set_global_error(s, nullptr);
    const auto now = Clock::now();
    std::shared_ptr<simhid::Device> device;
    // The last present record wins, so a replugged device opens as its newest record.
    for (auto& d : simhid::devices_at(s, path))
        if (d->present(now)) device = d;
    std::wstring failure;
    if (!device) {
        failure = L"Failed to open a device with path '" + std::wstring(path, path + std::strlen(path)) +
                  L"': No such file or directory";
    } else if (device->open_failures != 0) {
        // -1 is never decremented, so it refuses forever.
        if (device->open_failures > 0) --device->open_failures;
        failure = L"Failed to open a device with path '" + std::wstring(path, path + std::strlen(path)) +
                  L"': Permission denied";
    }
    if (!failure.empty()) {
        simhid::set_global_error(s, &failure);
        call.result = 0;
        simhid::log_call(s, std::move(call));
        return nullptr;
    }
    // The handle is owned by State. The caller gets a raw pointer that stays valid until reset.
    auto handle = std::make_unique<hid_device_>();
    handle->device = device;
    hid_device* raw = handle.get();
    s.handles.push_back(std::move(handle));
    call.result = 1;
    simhid::log_call(s, std::move(call));
    return raw;
}

// Checks run in a fixed order: handle, buffer, presence, faults. Only then are response rules and
// the responder run. A write to an absent device sets the handle's error, not the global one.
int HID_API_EXPORT HID_API_CALL hid_write(hid_device* dev, const unsigned char* data, size_t length) {
    auto& s = state();
    Lock lock(s.mutex);
    if (!simhid::handle_usable(s, dev, "hid_write")) return -1;
    Call call;
    call.time = Clock::now();
    call.function = "hid_write";
    call.path = dev->device->identity.path;
    call.length = length;
    if (data == nullptr) {
        simhid::unexpected(s, "hid_write with a NULL buffer");
        call.result = -1;
        simhid::log_call(s, std::move(call));
        return -1;
    }
    call.data.assign(data, data + length);
    simhid::Device& d = *dev->device;
    if (!d.present(Clock::now())) {
        const std::wstring text = L"No such device";
        simhid::set_handle_error(dev, &text);
        call.result = -1;
        simhid::log_call(s, std::move(call));
        return -1;
    }
    for (auto it = d.write_faults.begin(); it != d.write_faults.end(); ++it) {
        if (!it->matches || !it->matches(call.data)) continue;
        // Copied first because erasing the entry invalidates it.
        const simhid::WriteFault fault = *it;
        if (it->remaining > 0 && --it->remaining == 0) d.write_faults.erase(it);
        if (fault.short_write) {
            simhid::set_handle_error(dev, nullptr);
            call.result = fault.written;
        } else {
            simhid::set_handle_error(dev, &fault.error_text);
            call.result = -1;
        }
        const int result = static_cast<int>(call.result);
        simhid::log_call(s, std::move(call));
        return result;
    }
    simhid::set_handle_error(dev, nullptr);
    // Rule replies come first, then the responder's. Each is queued relative to the write's start:
    // a 5 ms delay makes the reply readable 5 ms after call.time.
    std::vector<simhid::Reply> replies;
    for (const auto& rule : d.rules)
        if (call.data.size() >= rule.prefix.size() &&
            std::equal(rule.prefix.begin(), rule.prefix.end(), call.data.begin()))
            replies.push_back({rule.delay, rule.reply});
    if (d.responder)
        for (auto& r : d.responder(call.data)) replies.push_back(std::move(r));
    for (auto& r : replies) simhid::queue_sorted(d, {call.time + r.delay, std::move(r.bytes)});
    call.result = static_cast<long>(length);
    simhid::log_call(s, std::move(call));
    s.changed.notify_all();
    return static_cast<int>(length);
}

// A negative time-out is recorded as unexpected and then treated as 0, so the read returns at once
// instead of blocking.
int HID_API_EXPORT HID_API_CALL hid_read_timeout(hid_device* dev, unsigned char* data, size_t length,
                                                 int milliseconds) {
    auto& s = state();
    Lock lock(s.mutex);
    if (!simhid::handle_usable(s, dev, "hid_read_timeout")) return -1;
    Call call;
    call.time = Clock::now();
    call.function = "hid_read_timeout";
    call.path = dev->device->identity.path;
    call.length = length;
    call.timeout_ms = milliseconds;
    if (milliseconds < 0) simhid::unexpected(s, "hid_read_timeout without a time-out");
    if (data == nullptr) {
        simhid::unexpected(s, "hid_read_timeout with a NULL buffer");
        call.result = -1;
        simhid::log_call(s, std::move(call));
        return -1;
    }
    simhid::set_handle_error(dev, nullptr);
    const auto deadline = call.time + simhid::Millis{std::max(milliseconds, 0)};
    simhid::Device& d = *dev->device;
    auto fail = [&](const std::wstring& text) {
        simhid::set_handle_error(dev, &text);
        call.result = -1;
        simhid::log_call(s, std::move(call));
        return -1;
    };
    // skip counts read calls, not reports. With skip 2, two calls go ahead normally and the third
    // fails and clears the fault.
    if (d.read_fault) {
        if (d.read_fault->skip == 0) {
            const std::wstring text = d.read_fault->error_text;
            d.read_fault.reset();
            return fail(text);
        }
        --d.read_fault->skip;
    }
    while (true) {
        const auto now = Clock::now();
        // hid_close notifies `changed`, so a reader blocked on this handle wakes and fails here.
        if (dev->closed) return fail(L"handle closed during a read");
        if (!d.present(now)) return fail(simhid::kDisconnected);
        std::optional<simhid::Bytes> report;
        const bool queued_ready = !d.input.empty() && d.input.front().ready <= now;
        if (d.stream) d.stream->catch_up(now);
        const bool stream_ready = d.stream && d.stream->ready(now);
        // When both a queued report and a stream report are ready, the one sent earlier is taken.
        // A tie goes to the queued report.
        if (queued_ready && (!stream_ready || d.input.front().ready <= d.stream->sent())) {
            report = std::move(d.input.front().bytes);
            d.input.pop_front();
        } else if (stream_ready) {
            report = d.stream->bytes;
            if (d.stream->fixed_rate)
                --d.stream->waiting;
            else
                d.stream->next = now + d.stream->period;
        }
        if (report) {
            // A report longer than the buffer is cut to `length`, and the rest is lost.
            const std::size_t n = std::min(length, report->size());
            std::memcpy(data, report->data(), n);
            call.data.assign(report->begin(), report->begin() + static_cast<std::ptrdiff_t>(n));
            call.result = static_cast<long>(n);
            simhid::log_call(s, std::move(call));
            return static_cast<int>(n);
        }
        if (now >= deadline) {
            call.result = 0;
            simhid::log_call(s, std::move(call));
            return 0;
        }
        // Sleeps until the earliest event that could change the outcome. Steering calls and
        // hid_close notify `changed` to wake it sooner.
        auto wake = deadline;
        if (!d.input.empty()) wake = std::min(wake, d.input.front().ready);
        if (d.stream) wake = std::min(wake, d.stream->next);
        if (d.vanish_at) wake = std::min(wake, *d.vanish_at);
        s.changed.wait_until(lock, wake);
    }
}

// The handle is only marked closed and is kept. A second close is recorded as a call on a closed
// handle.
void HID_API_EXPORT HID_API_CALL hid_close(hid_device* dev) {
    auto& s = state();
    Lock lock(s.mutex);
    if (dev == nullptr) return;  // hidapi ignores NULL
    if (!simhid::handle_usable(s, dev, "hid_close")) return;
    Call call;
    call.time = Clock::now();
    call.function = "hid_close";
    call.path = dev->device->identity.path;
    dev->closed = true;
    simhid::log_call(s, std::move(call));
    s.changed.notify_all();
}

// The returned pointer points into the handle's or the global error string and stays valid until
// that error is next set. When error_null is on, NULL replaces any text.
HID_API_EXPORT const wchar_t* HID_API_CALL hid_error(hid_device* dev) {
    auto& s = state();
    Lock lock(s.mutex);
    Call call;
    call.time = Clock::now();
    call.function = "hid_error";
    const wchar_t* text = nullptr;
    if (dev != nullptr) {
        if (!simhid::handle_usable(s, dev, "hid_error")) return nullptr;
        call.path = dev->device->identity.path;
        text = dev->has_error ? dev->error.c_str() : simhid::kSuccess;
    } else {
        text = s.global_has_error ? s.global_error.c_str() : simhid::kSuccess;
    }
    if (s.error_null) text = nullptr;
    call.result = text ? 1 : 0;
    simhid::log_call(s, std::move(call));
    return text;
}

// ---- Functions the worker must never call ---------------------------------------------------

#define SIMHID_UNEXPECTED(name)      \
    do {                             \
        auto& s = state();           \
        Lock lock(s.mutex);          \
        simhid::unexpected(s, name); \
    } while (0)

// Each function from here on only records an unexpected call and returns a failure value.
// hid_version and hid_version_str still return the header's version.
int HID_API_EXPORT HID_API_CALL hid_exit(void) {
    SIMHID_UNEXPECTED("hid_exit");
    return 0;
}

HID_API_EXPORT hid_device* HID_API_CALL hid_open(unsigned short, unsigned short, const wchar_t*) {
    SIMHID_UNEXPECTED("hid_open");
    return nullptr;
}

int HID_API_EXPORT HID_API_CALL hid_read(hid_device*, unsigned char*, size_t) {
    SIMHID_UNEXPECTED("hid_read");
    return -1;
}

int HID_API_EXPORT HID_API_CALL hid_set_nonblocking(hid_device*, int) {
    SIMHID_UNEXPECTED("hid_set_nonblocking");
    return -1;
}

int HID_API_EXPORT HID_API_CALL hid_send_feature_report(hid_device*, const unsigned char*, size_t) {
    SIMHID_UNEXPECTED("hid_send_feature_report");
    return -1;
}

int HID_API_EXPORT HID_API_CALL hid_get_feature_report(hid_device*, unsigned char*, size_t) {
    SIMHID_UNEXPECTED("hid_get_feature_report");
    return -1;
}

int HID_API_EXPORT HID_API_CALL hid_get_input_report(hid_device*, unsigned char*, size_t) {
    SIMHID_UNEXPECTED("hid_get_input_report");
    return -1;
}

int HID_API_EXPORT_CALL hid_get_manufacturer_string(hid_device*, wchar_t*, size_t) {
    SIMHID_UNEXPECTED("hid_get_manufacturer_string");
    return -1;
}

int HID_API_EXPORT_CALL hid_get_product_string(hid_device*, wchar_t*, size_t) {
    SIMHID_UNEXPECTED("hid_get_product_string");
    return -1;
}

int HID_API_EXPORT_CALL hid_get_serial_number_string(hid_device*, wchar_t*, size_t) {
    SIMHID_UNEXPECTED("hid_get_serial_number_string");
    return -1;
}

struct hid_device_info HID_API_EXPORT* HID_API_CALL hid_get_device_info(hid_device*) {
    SIMHID_UNEXPECTED("hid_get_device_info");
    return nullptr;
}

int HID_API_EXPORT_CALL hid_get_indexed_string(hid_device*, int, wchar_t*, size_t) {
    SIMHID_UNEXPECTED("hid_get_indexed_string");
    return -1;
}

HID_API_EXPORT const struct hid_api_version* HID_API_CALL hid_version(void) {
    SIMHID_UNEXPECTED("hid_version");
    static const hid_api_version version{HID_API_VERSION_MAJOR, HID_API_VERSION_MINOR, HID_API_VERSION_PATCH};
    return &version;
}

HID_API_EXPORT const char* HID_API_CALL hid_version_str(void) {
    SIMHID_UNEXPECTED("hid_version_str");
    return HID_API_VERSION_STR;
}

}  // extern "C"
