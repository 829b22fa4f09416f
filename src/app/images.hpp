#pragma once
// Embedded pictures as textures for ImGui, decoded and uploaded once per key.

#include <imgui.h>

#include <string_view>

namespace quarven {

struct Image {
    ImTextureID texture = nullptr;  // null when the key is unknown or could not be decoded
    float width = 0;                // the picture's own size in pixels
    float height = 0;
};

// The picture for a "bytes://" key. Without an OpenGL context (headless tests) the picture
// is still decoded for its size and given a placeholder texture id.
Image image_for(std::string_view key);

}  // namespace quarven
