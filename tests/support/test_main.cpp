#include <gtest/gtest.h>
#include <sys/stat.h>

int main(int argc, char** argv) {
    // A fixed file-creation mask, so tests can check the modes of created files.
    ::umask(022);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
