// The scenario files of the simulated hidapi, and its preloadable build replacing the system
// hidapi in a program linked with it.

#include <gtest/gtest.h>
#include <hidapi/hidapi.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "simhid.hpp"
#include "usb_fixture.hpp"

namespace quarven::testing {
namespace {

class Scenario : public ::testing::Test {
protected:
    // Each test starts and ends with an empty simulator, so devices and scenario state do not leak
    // between tests.
    void SetUp() override { simhid::reset(); }
    void TearDown() override { simhid::reset(); }
};

TEST_F(Scenario, DescribesDevicesRepliesAndInput) {
    // A device line gives a path, hex vendor and product ids and an optional product text, trimmed
    // at the ends but not inside; respond answers a write beginning 03 04 with 02, 01 02, 03,
    // zero-padded to 64 bytes, 5 ms later; input queues 01 AA at 0 ms.
    const auto error = simhid::apply_scenario(
        "# a pedal set that answers its settings request\n"
        "device /dev/p 5487 5401 product Pedals  \xC3\xA9  \n"
        "respond /dev/p 03 04 => 02 0102 03 pad 64 after 5\n"
        "device /dev/late 0002 07e7 after 60000\n"
        "device /dev/box 5487 5402\n"
        "input /dev/box 0 01 AA\n"
        "fail-open /dev/late always\n");
    ASSERT_FALSE(error) << *error;
    // Vendor and product 0 list every device present; /dev/late, held back by its after 60000, is
    // absent, and the rest keep file order.
    hid_device_info* list = hid_enumerate(0, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->path, "/dev/p");
    EXPECT_EQ(std::wstring(list->product_string), L"Pedals  \u00e9");
    ASSERT_NE(list->next, nullptr);
    EXPECT_STREQ(list->next->path, "/dev/box");
    EXPECT_EQ(list->next->product_string, nullptr);
    EXPECT_EQ(list->next->next, nullptr);
    hid_free_enumeration(list);

    hid_device* dev = hid_open_path("/dev/p");
    ASSERT_NE(dev, nullptr);
    const unsigned char request[64] = {0x03, 0x04};
    ASSERT_EQ(hid_write(dev, request, 64), 64);
    unsigned char buffer[64];
    // The 5000 ms timeout comfortably covers the 5 ms reply delay.
    ASSERT_EQ(hid_read_timeout(dev, buffer, 64, 5000), 64);
    EXPECT_EQ(buffer[0], 0x02);
    EXPECT_EQ(buffer[1], 0x01);
    EXPECT_EQ(buffer[2], 0x02);
    EXPECT_EQ(buffer[3], 0x03);
    EXPECT_EQ(buffer[4], 0x00);
    hid_close(dev);
    dev = hid_open_path("/dev/box");
    ASSERT_NE(dev, nullptr);
    // An input line delivers exactly its queued bytes, here two.
    EXPECT_EQ(hid_read_timeout(dev, buffer, 64, 5000), 2);
    hid_close(dev);
}

TEST_F(Scenario, BadLinesAreNamed) {
    const std::pair<const char*, const char*> cases[] = {
        {"device /dev/p 5487", "line 1: too few fields"},
        {"device /dev/p 5487 1FFFF", "line 1: bad id '1FFFF'"},
        {"\nrespond /dev/p 03 => 02", "line 2: no device line for '/dev/p' before this one"},
        {"device /dev/p 1 2\nrespond /dev/p 03 04 02 03", "line 2: missing '=>'"},
        {"device /dev/p 1 2\ninput /dev/p soon 01", "line 2: bad milliseconds 'soon'"},
        {"device /dev/p 1 2\nstream /dev/p 5 0G", "line 2: bad bytes '0G'"},
        {"plug /dev/p", "line 1: unknown directive 'plug'"},
    };
    for (const auto& [text, message] : cases) {
        // Reset between cases so device lines from one case do not satisfy another.
        simhid::reset();
        EXPECT_EQ(simhid::apply_scenario(text), std::optional<std::string>(message)) << text;
    }
}

#if defined(SIMHID_PRELOAD_LIBRARY) && defined(SIMHID_PRELOAD_PROBE)
std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the probe program with the simulated hidapi preloaded, the environment assignments `env`
// and the arguments `args`; its exit status (as pclose gives it) and everything it printed.
std::pair<int, std::string> run_probe(const std::string& env, const std::string& args = "") {
    // Runs through the shell, so env applies to the probe alone; stderr is merged into stdout so
    // failure messages are captured too.
    const std::string command =
        env + " LD_PRELOAD=" SIMHID_PRELOAD_LIBRARY " " SIMHID_PRELOAD_PROBE " " + args + " 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return {-1, "popen failed"};
    std::string output;
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, pipe)) output += chunk;
    // pclose returns the wait status, which the broken-scenario test decodes with WIFEXITED and
    // WEXITSTATUS.
    return {::pclose(pipe), output};
}

TEST(Preload, ReplacesTheSystemHidapiAndLogsWrites) {
    TempDir dir;
    const auto scenario = dir.path() / "scenario.txt";
    const auto log = dir.path() / "writes.log";
    write_file(scenario,
               "device /dev/hidraw-p 5487 5401 product Pedals\n"
               "respond /dev/hidraw-p 03 04 => 02 05 pad 31 after 10\n"
               "device /dev/hidraw-b 5487 5402\n"
               "fail-open /dev/hidraw-b always\n");
    const auto [status, output] =
        run_probe("QUARVEN_SIMHID_SCENARIO=" + scenario.string() + " QUARVEN_SIMHID_WRITE_LOG=" + log.string());
    EXPECT_EQ(status, 0) << output;

    // pad 31 makes the reply 31 bytes: 02 05 then 29 zero bytes.
    std::string expected_read = "/dev/hidraw-p wrote 64 read 31: 02 05";
    for (int i = 2; i < 31; ++i) expected_read += " 00";
    EXPECT_EQ(output,
              "init 0\n"
              "device /dev/hidraw-p 5487:5401 named\n"
              "device /dev/hidraw-b 5487:5402 unnamed\n" +
                  expected_read + "\nopen failed /dev/hidraw-b\n");

    // One line per write: time in ms, "write", path, result, bytes.
    const std::string written = read_all(log);
    // The logged write is the 64-byte request: 03 04, then 62 zero bytes.
    std::string bytes = " 03 04";
    for (int i = 2; i < 64; ++i) bytes += " 00";
    EXPECT_NE(written.find(" write /dev/hidraw-p 64" + bytes + "\n"), std::string::npos) << written;
    // Exactly one line, because the only other device fails to open and is never written to.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1) << written;
}

// The real program runs for hours reading a device that streams its input: the library keeps
// nothing per call, so the heap stays as it was however many reports are read.
TEST(Preload, KeepsNothingPerCall) {
    TempDir dir;
    const auto scenario = dir.path() / "scenario.txt";
    write_file(scenario,
               "device /dev/hidraw-p 5487 5401\n"
               "stream /dev/hidraw-p 0 01 0010 0020 0030 0040 0050 0060 pad 15\n");
    // stream sends reports padded to 15 bytes from 0 ms onward; the probe reads 20000 of them and
    // prints how far the heap grew.
    const auto [status, output] = run_probe("QUARVEN_SIMHID_SCENARIO=" + scenario.string() +
                                                " QUARVEN_SIMHID_WRITE_LOG=" + (dir.path() / "writes.log").string(),
                                            "reads 20000");
    ASSERT_EQ(status, 0) << output;
    long reports = 0;
    long long grown = 0;
    // The probe prints a single line with the report count and the heap growth in bytes.
    ASSERT_EQ(std::sscanf(output.c_str(), "read %ld grew %lld", &reports, &grown), 2) << output;
    EXPECT_EQ(reports, 20000);
    // A kept call takes over a hundred bytes: 20000 of them would be megabytes.
    EXPECT_LT(grown, 64 * 1024) << "bytes the heap grew over 20000 reads";
}

// A device line with too few fields stops the probe with exit status 97 and prints the same line
// message that apply_scenario returns.
TEST(Preload, ABrokenScenarioStopsTheProgram) {
    TempDir dir;
    const auto scenario = dir.path() / "scenario.txt";
    write_file(scenario, "device /dev/x 1\n");
    const auto [status, output] = run_probe("QUARVEN_SIMHID_SCENARIO=" + scenario.string());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 97) << status;
    EXPECT_NE(output.find("line 1: too few fields"), std::string::npos) << output;
}
#endif

}  // namespace
}  // namespace quarven::testing
