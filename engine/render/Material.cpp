/*
 * Builds materials from JSON or from code and compares them by how they look. Decoding only notes
 * the texture's path; the texture itself is loaded the first time mainTexture is asked for. The
 * setters replace path, texture and resolved flag together, so that a stale texture is not
 * returned. SameLook and LookHash work as a pair for finding materials that can stand in for each
 * other.
 */
#include "engine/render/Material.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/JsonText.h"

namespace engine {

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// Longer arrays pass and their tail is ignored. On failure the leading values may already be
// written, so callers must not use out then.
bool ReadFloats(const nlohmann::json& value, float* out, size_t count) {
    if (!value.is_array() || value.size() < count) return false;
    for (size_t i = 0; i < count; ++i) {
        if (!value[i].is_number()) return false;
        out[i] = value[i].get<float>();
    }
    return true;
}

}  // namespace

// Case does not matter. An unknown name leaves kind as it was.
bool ParseShaderName(std::string_view name, ShaderKind& kind) {
    const std::string key = Lower(name);
    if (key == "lit" || key == "standard" || key == "diffuse")
        kind = ShaderKind::Lit;
    else if (key == "unlit")
        kind = ShaderKind::Unlit;
    else if (key == "transparent")
        kind = ShaderKind::Transparent;
    else if (key == "vertexcolor" || key == "vertexcolour")
        kind = ShaderKind::VertexColor;
    else
        return false;
    return true;
}

const char* ShaderName(ShaderKind kind) {
    switch (kind) {
        case ShaderKind::Lit:
            return "Lit";
        case ShaderKind::Unlit:
            return "Unlit";
        case ShaderKind::Transparent:
            return "Transparent";
        case ShaderKind::VertexColor:
            return "VertexColor";
    }
    return "Lit";
}

std::shared_ptr<Material> Material::Decode(std::string bytes, const std::string& file, std::string& error) {
    const auto doc = ParseJson(bytes);
    if (!doc.is_object()) {
        error = "not a JSON object";
        return nullptr;
    }
    auto material = std::make_shared<Material>();
    material->name = doc.value("name", std::string());
    if (auto it = doc.find("shader"); it != doc.end()) {
        // A missing shader keeps the material's default, but one that is present must be a known
        // name.
        if (!it->is_string() || !ParseShaderName(it->get<std::string>(), material->shader_)) {
            error = "unknown shader " + it->dump() + " (Lit, Unlit, Transparent or VertexColor)";
            return nullptr;
        }
    }
    float c[4] = {1, 1, 1, 1};
    if (auto it = doc.find("color"); it != doc.end()) {
        if (!ReadFloats(*it, c, 3)) {
            error = "\"color\" must be [r, g, b] or [r, g, b, a]";
            return nullptr;
        }
        // The alpha is optional: it stays 1 when absent or not a number.
        if (it->size() >= 4) ReadFloats(*it, c, 4);
    }
    material->color_ = Color(c[0], c[1], c[2], c[3]);
    if (auto it = doc.find("mainTexture"); it != doc.end() && it->is_string()) {
        material->mainTexturePath_ = it->get<std::string>();
        // An empty path counts as resolved, so no load is attempted for it.
        material->textureResolved_ = material->mainTexturePath_.empty();
    }
    float v[2];
    // Unlike shader and color, a malformed value from here on is skipped and the default kept.
    if (auto it = doc.find("mainTextureOffset"); it != doc.end() && ReadFloats(*it, v, 2))
        material->offset_ = {v[0], v[1]};
    if (auto it = doc.find("mainTextureScale"); it != doc.end() && ReadFloats(*it, v, 2))
        material->scale_ = {v[0], v[1]};
    if (auto it = doc.find("smoothness"); it != doc.end() && it->is_number()) material->smoothness_ = it->get<float>();
    if (auto it = doc.find("vertexColors"); it != doc.end() && it->is_boolean())
        material->vertexColors_ = it->get<bool>();
    return material;
}

std::shared_ptr<Material> Material::Create(ShaderKind shader, Color color) {
    auto material = std::make_shared<Material>();
    material->shader_ = shader;
    material->color_ = color;
    return material;
}

Texture* Material::mainTexture() const {
    if (!textureResolved_) {
        // Set before loading, so a texture that cannot be found is not looked up again on each
        // call.
        textureResolved_ = true;
        if (Engine::HasCurrent()) mainTexture_ = Engine::Current().resources().Load<Texture>(mainTexturePath_);
    }
    return mainTexture_.get();
}

void Material::SetMainTexture(std::shared_ptr<Texture> texture) {
    mainTexture_ = std::move(texture);
    mainTexturePath_ = mainTexture_ ? mainTexture_->path() : std::string();
    textureResolved_ = true;
    Touch();
}

void Material::SetMainTexture(std::string_view resourcePath) {
    mainTexture_.reset();
    mainTexturePath_ = std::string(resourcePath);
    // The new path is loaded on the next mainTexture call, not here.
    textureResolved_ = mainTexturePath_.empty();
    Touch();
}

// Compares exactly, without tolerance, and textures by identity. The name is ignored, and the call
// may load either material's texture.
bool Material::SameLook(const Material& o) const {
    return shader_ == o.shader_ && Color::ExactlyEqual(color_, o.color_) && smoothness_ == o.smoothness_ &&
           vertexColors_ == o.vertexColors_ && mainTexture() == o.mainTexture() && offset_.x == o.offset_.x &&
           offset_.y == o.offset_.y && scale_.x == o.scale_.x && scale_.y == o.scale_.y;
}

// Must cover no field that SameLook leaves out, or materials that look the same could hash
// differently. A changed setting changes the hash, so a stored one goes stale.
size_t Material::LookHash() const {
    size_t h = std::hash<int>()(int(shader_));
    // The shifts make the order count, so that red 1, green 0 and red 0, green 1 normally differ.
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    for (float f : {color_.r, color_.g, color_.b, color_.a, smoothness_, offset_.x, offset_.y, scale_.x, scale_.y})
        mix(std::hash<float>()(f));
    mix(std::hash<const void*>()(mainTexture()));
    mix(std::hash<bool>()(vertexColors_));
    return h;
}

}  // namespace engine
