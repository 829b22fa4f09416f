// A small program linked with the system's hidapi, to check that the preloadable simulated hidapi
// replaces it: it lists the devices, asks each for its settings and prints what it gets. Given
// `reads N`, it instead reads N reports from the first device and prints how many it got and how
// far the heap in use grew meanwhile: "read N grew BYTES".

#include <hidapi/hidapi.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

long long heap_in_use() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

int read_many(long count) {
    hid_init();
    hid_device_info* list = hid_enumerate(0, 0);
    if (!list) {
        std::printf("no device\n");
        return 1;
    }
    hid_device* dev = hid_open_path(list->path);
    hid_free_enumeration(list);
    if (!dev) {
        std::printf("open failed\n");
        return 1;
    }
    unsigned char buffer[64];
    // One read before counting, so that what the first one sets up is not counted.
    hid_read_timeout(dev, buffer, sizeof buffer, 1000);
    const long long before = heap_in_use();
    long got = 0;
    for (long i = 0; i < count; ++i) got += hid_read_timeout(dev, buffer, sizeof buffer, 1000) > 0 ? 1 : 0;
    std::printf("read %ld grew %lld\n", got, heap_in_use() - before);
    hid_close(dev);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "reads") == 0) return read_many(std::atol(argv[2]));
    std::printf("init %d\n", hid_init());
    hid_device_info* list = hid_enumerate(0, 0);
    std::vector<std::string> paths;
    for (hid_device_info* d = list; d; d = d->next) {
        std::printf("device %s %04x:%04x %s\n", d->path, d->vendor_id, d->product_id,
                    d->product_string ? "named" : "unnamed");
        paths.push_back(d->path);
    }
    hid_free_enumeration(list);
    for (const auto& path : paths) {
        hid_device* dev = hid_open_path(path.c_str());
        if (!dev) {
            std::printf("open failed %s\n", path.c_str());
            continue;
        }
        unsigned char request[64] = {0x03, 0x04};
        const int written = hid_write(dev, request, sizeof request);
        unsigned char buffer[64] = {};
        const int n = hid_read_timeout(dev, buffer, sizeof buffer, 1000);
        std::printf("%s wrote %d read %d:", path.c_str(), written, n);
        for (int i = 0; i < n; ++i) std::printf(" %02X", buffer[i]);
        std::printf("\n");
        hid_close(dev);
    }
    return 0;
}
