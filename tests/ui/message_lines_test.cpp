// The pages' message lines: a profile name read from disk stays on its line.

#include <gtest/gtest.h>

#include "pages/device_page.hpp"

namespace quarven::testing {
namespace {

TEST(PageMessages, AProfileNameWithALineFeedIsPrintedEscaped) {
    ::testing::internal::CaptureStderr();
    print_error_line("Cannot save/apply to profile ", "a\nb\x1b[2J (No Valid Target Index)");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Cannot save/apply to profile a\\nb\\x1b[2J (No Valid Target Index)\n");
}

}  // namespace
}  // namespace quarven::testing
