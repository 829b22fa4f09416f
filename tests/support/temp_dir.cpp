/*
 * Makes a unique directory with mkdtemp, which fills the trailing X's of the pattern in place, and
 * on destruction deletes it recursively, ignoring errors so the destructor never throws.
 */
#include "temp_dir.hpp"

#include <stdlib.h>

#include <stdexcept>
#include <string>
#include <system_error>

namespace quarven::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quarven-test-XXXXXX").native();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace quarven::testing
