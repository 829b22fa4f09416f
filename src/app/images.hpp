#pragma once
// Embedded pictures as textures for ImGui, decoded and uploaded once per key.

#include <imgui.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace quarven {

struct Image {
    ImTextureID texture = nullptr;  // null when the key is unknown or could not be decoded
    float width = 0;                // the picture's own size in pixels
    float height = 0;
};

// The picture for a "bytes://" key. Without an OpenGL context (headless tests) the picture
// is still decoded for its size and given a placeholder texture id.
Image image_for(std::string_view key);

// Decodes every embedded picture ahead of use, so that the first frames only upload them.
// Start-up runs it on a second thread while the window system starts; it must have returned
// before the first call of image_for.
void decode_pictures_ahead();

// Deletes the uploaded textures and forgets every picture. Called before the OpenGL context
// goes away; later calls of image_for decode again.
void release_images();

// A picture decoded to 8-bit RGBA.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4 bytes, rows top to bottom
};

// Decodes PNG (or any format stb_image reads) bytes; false with the decoder's reason in error.
bool decode_rgba(const unsigned char* data, std::size_t size, RgbaImage& out, const char** error);

}  // namespace quarven
