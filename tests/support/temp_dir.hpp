#pragma once
// A fresh directory under the system's temporary directory for one test, removed with
// everything in it when the object goes.

#include <filesystem>

namespace quarven::testing {

class TempDir {
public:
    TempDir();  // throws std::runtime_error when the directory cannot be made
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace quarven::testing
