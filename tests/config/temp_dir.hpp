/*
 * Gives one test its own scratch directory and whole-file text helpers. TempDir makes a unique
 * directory with mkdtemp when it is built and deletes the whole tree when it is destroyed, so
 * files written under path() go away with it. Copying is deleted because two owners would remove
 * the directory twice.
 */
#pragma once
// A fresh directory under /tmp for one test, removed with everything in it afterwards.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quarven::testing {

class TempDir {
public:
    TempDir() {
        // mkdtemp needs the XXXXXX suffix and overwrites it in place, so the name is read back
        // only after the call.
        std::string pattern = "/tmp/quarven-config-test-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        // The error_code overload keeps the destructor from throwing.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline void write_text(const std::filesystem::path& path, std::string_view text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Checks the stream once, after the write, so a failed open is caught here too.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

inline std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that is missing or unreadable yields an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names of the entries of `dir` (any order).
inline std::set<std::string> entries(const std::filesystem::path& dir) {
    std::set<std::string> names;
    std::error_code ec;
    // An error stops the loop, so a missing directory gives an empty set.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        names.insert(it->path().filename().string());
    }
    return names;
}

}  // namespace quarven::testing
