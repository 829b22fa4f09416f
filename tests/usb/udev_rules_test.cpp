// The udev rules shipped in udev/ grant the seat's user access to exactly the devices the worker
// looks for.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "usb/device/reports.hpp"

namespace quarven::testing {
namespace {

const std::filesystem::path kUdevDir = std::filesystem::path(QUARVEN_SOURCE_DIR) / "udev";
const std::filesystem::path kRulesFile = kUdevDir / "60-drovanix-quarven.rules";

// The rule for one vendor:product pair, with the ids as sysfs shows them (four lower-case
// hexadecimal digits).
std::string rule_for(UsbId id) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"%04x\", ATTRS{idProduct}==\"%04x\", TAG+=\"uaccess\"",
                  static_cast<unsigned>(id.vendor_id), static_cast<unsigned>(id.product_id));
    return text;
}

TEST(UdevRules, OneUaccessRulePerDeviceIdOfTheWorker) {
    std::vector<std::string> expected;
    for (const std::span<const UsbId> kind :
         {std::span<const UsbId>(PEDALS_USB_IDS), std::span<const UsbId>(HANDBRAKE_USB_IDS),
          std::span<const UsbId>(BUTTON_BOX_USB_IDS)}) {
        for (const UsbId id : kind) expected.push_back(rule_for(id));
    }

    std::ifstream in(kRulesFile);
    ASSERT_TRUE(in) << kRulesFile;
    std::vector<std::string> rules;
    std::string whole;
    for (std::string line; std::getline(in, line);) {
        whole += line + "\n";
        if (!line.empty() && line.front() != '#') rules.push_back(line);
    }
    std::string wanted;
    for (const std::string& rule : expected) wanted += rule + "\n";
    EXPECT_EQ(rules, expected) << "the rules for the worker's device ids are:\n" << wanted;

    // Access goes to the user at the seat only, never to everyone.
    EXPECT_EQ(whole.find("MODE"), std::string::npos);
    EXPECT_EQ(whole.find("GROUP"), std::string::npos);
}

TEST(UdevRules, EveryShippedRulesFileRunsBeforeTheSeatRules) {
    // The tag must be set before the rules that turn it into access rights run, so every rules
    // file in udev/ sorts before 73-seat-late.rules; and the file checked above is among them.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kUdevDir)) {
        if (entry.path().extension() == ".rules") names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(std::count(names.begin(), names.end(), kRulesFile.filename().string()), 1) << kRulesFile;
    for (const std::string& name : names) EXPECT_LT(name, "73-seat-late.rules");
}

}  // namespace
}  // namespace quarven::testing
