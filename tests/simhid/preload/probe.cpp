// A small program linked with the system's hidapi, to check that the preloadable simulated hidapi
// replaces it: it lists the devices, asks each for its settings and prints what it gets.

#include <hidapi/hidapi.h>

#include <cstdio>
#include <string>
#include <vector>

int main() {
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
