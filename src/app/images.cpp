/*
 * Turns embedded picture bytes into ImGui textures, cached by key until release_images clears
 * them. image_for looks a key up and on a miss calls load, which fetches the bytes, takes the
 * picture decode_pictures_ahead already decoded for them or decodes it now, and uploads it to
 * OpenGL when a context is current. Without a context, each picture gets its own placeholder id
 * instead. A key whose bytes are missing or fail to decode is cached too, with a null texture and
 * zero size.
 */
#include "app/images.hpp"

#include <GL/gl.h>
#include <SDL.h>
#include <stb_image.h>

#include <climits>
#include <cstdint>
#include <map>
#include <string>

#include "app/assets.hpp"

namespace quarven {

namespace {

// uploaded lets release_images tell a real texture name from a placeholder id, which must not
// reach glDeleteTextures.
struct CachedImage {
    Image image;
    bool uploaded = false;  // texture is a real OpenGL texture name
};

std::map<std::string, CachedImage, std::less<>>& cache() {
    static auto* images = new std::map<std::string, CachedImage, std::less<>>();  // never destroyed
    return *images;
}

// Counted up on each load without a context, so every such picture gets a distinct non-null id.
std::uintptr_t g_next_placeholder = 0x1000;

// Pictures decoded ahead of use, by the address of their embedded bytes; taken out when used.
std::map<const unsigned char*, RgbaImage>& decoded_ahead() {
    static auto* pictures = new std::map<const unsigned char*, RgbaImage>();  // never destroyed
    return *pictures;
}

bool decode_embedded(std::span<const unsigned char> bytes, RgbaImage& rgba) {
    auto& ahead = decoded_ahead();
    // The lookup is by the bytes' address, so it hits only when embedded_asset returns the same
    // address that embedded_pictures gave.
    if (auto it = ahead.find(bytes.data()); it != ahead.end()) {
        rgba = std::move(it->second);
        // Each picture is taken from here at most once; after release_images the same key is
        // decoded again.
        ahead.erase(it);
        return true;
    }
    return decode_rgba(bytes.data(), bytes.size(), rgba, nullptr);
}

CachedImage load(std::string_view key) {
    CachedImage entry;
    const std::span<const unsigned char> bytes = embedded_asset(key);
    if (bytes.empty()) return entry;
    RgbaImage rgba;
    if (!decode_embedded(bytes, rgba)) return entry;
    entry.image.width = static_cast<float>(rgba.width);
    entry.image.height = static_cast<float>(rgba.height);
    if (SDL_GL_GetCurrentContext() != nullptr) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, rgba.width, rgba.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba.pixels.data());
        entry.image.texture = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture));
        entry.uploaded = true;
    } else {
        entry.image.texture = reinterpret_cast<ImTextureID>(g_next_placeholder++);
    }
    return entry;
}

}  // namespace

bool decode_rgba(const unsigned char* data, std::size_t size, RgbaImage& out, const char** error) {
    // stbi takes the length as an int, so larger inputs are refused before the cast.
    if (size > static_cast<std::size_t>(INT_MAX)) {
        if (error != nullptr) *error = "image too large";
        return false;
    }
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 4);
    if (pixels == nullptr) {
        if (error != nullptr) *error = stbi_failure_reason();
        return false;
    }
    out.width = w;
    out.height = h;
    // Copied out of stbi's buffer before it is freed, with the size computed in size_t: a 300 by
    // 200 picture gives 240000 bytes.
    out.pixels.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(pixels);
    return true;
}

void decode_pictures_ahead() {
    auto& ahead = decoded_ahead();
    for (const std::span<const unsigned char> bytes : embedded_pictures()) {
        RgbaImage rgba;
        if (decode_rgba(bytes.data(), bytes.size(), rgba, nullptr)) ahead.emplace(bytes.data(), std::move(rgba));
    }
}

Image image_for(std::string_view key) {
    auto& images = cache();
    auto it = images.find(key);
    if (it == images.end()) {
        // Failed loads are stored too, so load runs once per key until release_images.
        it = images.emplace(std::string(key), load(key)).first;
    }
    return it->second.image;
}

void release_images() {
    auto& images = cache();
    for (auto& [key, entry] : images) {
        if (entry.uploaded && SDL_GL_GetCurrentContext() != nullptr) {
            const GLuint texture = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(entry.image.texture));
            glDeleteTextures(1, &texture);
        }
    }
    images.clear();
}

}  // namespace quarven
