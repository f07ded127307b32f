// Real frames through the GL backend: coarse pixel checks, not golden images.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <optional>

#include "engine/core/AtomicFile.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Terrain.h"
#include "engine/render/Texture.h"
#include "engine/render/tests/GlTestSupport.h"

using namespace engine;

namespace {

const Color kSky{0.2f, 0.6f, 0.95f, 1.0f};

// How far a pixel is from a colour (0..255 per channel, the largest difference).
int Distance(Color32 a, Color32 b) {
    return std::max({std::abs(int(a.r) - int(b.r)), std::abs(int(a.g) - int(b.g)), std::abs(int(a.b) - int(b.b))});
}

// Fraction of pixels in [x0, x1) × [y0, y1) matching `test`.
template <class F>
float Share(const Texture2D& image, int x0, int y0, int x1, int y1, F test) {
    int hits = 0, total = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++total) hits += test(image.GetPixel(x, y));
    return total ? float(hits) / float(total) : 0.0f;
}

bool Reddish(Color32 c) { return c.r > 90 && c.r > int(c.g) * 2 && c.r > int(c.b) * 2; }

class GlRender : public engine::testing::GlTest {
protected:
    Camera* MakeCamera(const Vector3& position, const Vector3& euler) {
        GameObject* object = GameObject::Create("Main Camera");
        object->SetTag("MainCamera");
        object->transform()->SetPosition(position);
        object->transform()->SetEulerAngles(euler);
        auto* camera = object->AddComponent<Camera>();
        camera->backgroundColor = kSky;
        return camera;
    }
    void MakeSun() {
        GameObject* sun = GameObject::Create("Sun");
        sun->transform()->SetEulerAngles({50, 30, 0});
        sun->AddComponent<Light>();
    }
    MeshRenderer* MakeCube(const Vector3& position, std::shared_ptr<Material> material, bool voxel) {
        GameObject* cube = GameObject::Create("Cube");
        cube->transform()->SetPosition(position);
        cube->AddComponent<MeshFilter>()->meshName = "Cube";
        auto* renderer = cube->AddComponent<MeshRenderer>();
        renderer->SetSharedMaterial(std::move(material));
        renderer->SetVoxel(voxel);
        return renderer;
    }
};

TEST_F(GlRender, FieldOfVoxelCubesShowsItsColourUnderASky) {
    MakeCamera({0, 9, -9}, {45, 0, 0});
    MakeSun();
    auto red = Material::Create(ShaderKind::Lit, Color(0.9f, 0.15f, 0.1f));
    std::vector<MeshRenderer*> cubes;
    for (int z = -6; z <= 6; ++z)
        for (int x = -8; x <= 8; ++x) cubes.push_back(MakeCube({float(x), 0, float(z)}, red, true));

    const Texture2D image = Frame();
    ASSERT_EQ(image.width(), 1280);
    ASSERT_EQ(image.height(), 720);
    // The field fills the middle; the sky shows at the top; the picture is not one colour.
    EXPECT_GT(Share(image, 440, 300, 840, 500, Reddish), 0.9f);
    // The sky fades from the horizon colour to a deeper blue overhead: blue either way.
    const Color32 top = image.GetPixel(640, 4);
    EXPECT_TRUE(top.b > top.r + 50 && top.b >= top.g) << int(top.r) << "," << int(top.g) << "," << int(top.b);
    EXPECT_LT(Share(image, 0, 0, 1280, 720, [&](Color32 c) { return Distance(c, top) < 8; }), 0.6f);
    // Every cube went into the voxel grid: a few chunk draws, not one per cube.
    EXPECT_EQ(render().scene().counters().voxelsInGrid, int(cubes.size()));
    EXPECT_LT(render().lastFrameStats().drawCalls, 10);

    // Switching off the cubes of the middle shows the sky colour... of nothing: the clear
    // colour through the hole, since there is no ground.
    for (MeshRenderer* cube : cubes)
        if (std::abs(cube->transform()->position().x) <= 1 && std::abs(cube->transform()->position().z) <= 1)
            cube->SetEnabled(false);
    const Texture2D holed = Frame();
    const Vector3 centre = Camera::main()->WorldToScreenPoint({0, 0.5f, 0});
    const Color32 through = holed.GetPixel(int(centre.x), 720 - int(centre.y));
    EXPECT_FALSE(Reddish(through)) << int(through.r) << "," << int(through.g) << "," << int(through.b);
}

// Each lighting set-up draws with its own shader variant: the sun's shadow (soft, hard or
// none) and a spot light must reach the ground whichever is chosen.
TEST_F(GlRender, SunShadowsAndSpotLightsReachTheGround) {
    MakeCamera({0, 14, 0}, {90, 0, 0});  // straight down
    GameObject* sunObject = GameObject::Create("Sun");
    sunObject->transform()->SetEulerAngles({65, 0, 0});
    auto* sun = sunObject->AddComponent<Light>();
    sun->shadowStrength = 1.0f;
    auto grey = Material::Create(ShaderKind::Lit, Color(0.6f, 0.6f, 0.6f));
    MakeCube({0, -0.5f, 0}, grey, false)->transform()->SetLocalScale({30, 1, 30});
    MakeCube({-2, 3, 0}, grey, false);  // the caster, 3 m above the ground
    // Where the sun's ray through the caster's centre meets the ground (y = 0).
    const Vector3 dir = sunObject->transform()->forward();
    const Vector3 shaded = Vector3(-2, 3, 0) + dir * (3.0f / -dir.y);
    const Vector3 open = {2, 0, -3}, spotted = {4, 0, 3};
    auto brightness = [&](const Texture2D& image, const Vector3& at) {
        const Vector3 p = Camera::main()->WorldToScreenPoint(at);
        const Color32 c = image.GetPixel(int(p.x), 720 - int(p.y));
        return int(c.r) + int(c.g) + int(c.b);
    };
    for (LightShadows mode : {LightShadows::Soft, LightShadows::Hard, LightShadows::None}) {
        sun->shadows = mode;
        const Texture2D image = Frame();
        const int dark = brightness(image, shaded), lit = brightness(image, open);
        if (mode == LightShadows::None)
            EXPECT_GT(dark, lit * 9 / 10);  // specular differs a little from place to place
        else
            EXPECT_LT(dark, lit * 3 / 4) << "shadow mode " << int(mode);
    }
    const Texture2D without = Frame();
    GameObject* lamp = GameObject::Create("Lamp");
    lamp->transform()->SetPosition(spotted + Vector3(0, 4, 0));
    lamp->transform()->SetEulerAngles({90, 0, 0});
    auto* spot = lamp->AddComponent<Light>();
    spot->type = LightType::Spot;
    spot->intensity = 2.0f;
    const Texture2D image = Frame();
    EXPECT_GT(brightness(image, spotted), brightness(without, spotted) + 60);
    EXPECT_NEAR(brightness(image, open), brightness(without, open), 6);  // outside its cone: unchanged
}

// Hard-edged meshes are lit once per face; the picture must be the one the per-pixel program
// draws. A point light out of reach sends every draw through the per-pixel program.
TEST_F(GlRender, FacesLitOncePerFaceLookAsLitPerPixel) {
    MakeCamera({-2, 6, 12}, {30, 170, 0});  // facing the sun, so that its highlight shows
    GameObject* sunObject = GameObject::Create("Sun");
    sunObject->transform()->SetEulerAngles({40, 20, 0});
    sunObject->AddComponent<Light>()->shadows = LightShadows::Soft;
    RenderSettings& settings = RenderSettings::Get();
    const RenderSettings saved = settings;
    settings.fogStart = 8.0f;  // fog over the far half of the ground
    settings.fogEnd = 30.0f;
    std::vector<uint8_t> checks;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const uint8_t v = (x + y) % 2 ? 230 : 120;
            checks.insert(checks.end(), {v, uint8_t(v * 3 / 4), uint8_t(v / 2), 255});
        }
    auto textured = Material::Create(ShaderKind::Lit, Color(0.9f, 0.8f, 0.7f));
    textured->SetMainTexture(Texture::Create(Texture2D(8, 8, std::move(checks))));
    textured->SetSmoothness(0.2f);  // a broad highlight
    MakeCube({0, -0.5f, 4}, textured, false)->transform()->SetLocalScale({24, 1, 30});
    MakeCube({-1, 1.0f, 0}, textured, false)->transform()->SetEulerAngles({0, 30, 0});
    for (int x = 2; x <= 4; ++x) MakeCube({float(x), 0.5f, 1}, textured, true);  // a voxel row
    MakeCube({3, 1.5f, 1}, textured, true);         // shades its neighbours' tops: grey vertex colours
    GameObject* ball = GameObject::Create("Ball");  // smooth: lit per pixel either way
    ball->transform()->SetPosition({1, 1, -2});
    ball->AddComponent<MeshFilter>()->meshName = "Sphere";
    ball->AddComponent<MeshRenderer>()->SetSharedMaterial(textured);
    // A box whose corners are coloured: the flat program interpolates all three channels.
    auto painted = MakeCubeMesh();
    std::vector<Color> corners;
    for (const Vector3& v : painted->vertices()) corners.emplace_back(0.6f + v.x, 0.5f + 0.8f * v.y, 0.7f - v.z * 0.5f);
    painted->SetColors(std::move(corners));
    MeshRenderer* box = MakeCube({-3.5f, 0.5f, 1}, textured, false);
    box->GetComponent<MeshFilter>()->SetMesh(painted);
    box->transform()->SetEulerAngles({0, -20, 0});

    const Texture2D perFace = Frame();
    const int flatDraws = render().lastFrameStats().flatDraws;
    GameObject* lamp = GameObject::Create("Lamp");
    lamp->transform()->SetPosition({0, 0, 200});
    lamp->AddComponent<Light>()->type = LightType::Point;
    lamp->GetComponent<Light>()->range = 1.0f;
    const Texture2D perPixel = Frame();
    settings = saved;

    EXPECT_GE(flatDraws, 2);  // the ground and the box (one instanced draw), the voxel chunk
    EXPECT_EQ(render().lastFrameStats().flatDraws, 0);
    int differing = 0, worst = 0;
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x) {
            const int d = Distance(perFace.GetPixel(x, y), perPixel.GetPixel(x, y));
            worst = std::max(worst, d);
            differing += d > 1;
        }
    EXPECT_LE(worst, 3);
    EXPECT_LT(differing, 1280 * 720 / 1000);
    // Not a blank picture: shadow, fog and the checks all show.
    EXPECT_GT(Share(perFace, 0, 0, 1280, 720, [&](Color32 c) { return Distance(c, perFace.GetPixel(640, 500)) > 30; }),
              0.2f);
}

// A draw interpolates only the colour channels its mesh varies in and samples a texture only
// where its material has one; the picture must be the same whichever way a colour arrives.
TEST_F(GlRender, AColourLooksTheSameWhicheverWayADrawCarriesIt) {
    MakeCamera({0, 3, -7}, {20, 0, 0});
    GameObject* sunObject = GameObject::Create("Sun");
    sunObject->transform()->SetEulerAngles({40, 150, 0});  // shadows toward the camera
    sunObject->AddComponent<Light>()->shadows = LightShadows::Soft;
    auto ground = Material::Create(ShaderKind::Lit, Color(0.5f, 0.6f, 0.4f));
    MakeCube({0, -0.5f, 3}, ground, false)->transform()->SetLocalScale({20, 1, 20});
    auto sphere = MakeSphereMesh(), box = MakeCubeMesh();
    GameObject* ball = GameObject::Create("Ball");  // smooth: the per-pixel program
    ball->transform()->SetPosition({-1, 1, 0});
    ball->AddComponent<MeshFilter>()->SetMesh(sphere);
    auto* ballRenderer = ball->AddComponent<MeshRenderer>();
    MeshRenderer* boxRenderer = MakeCube({1.2f, 0.5f, 0}, ground, false);  // hard-edged: the flat one
    boxRenderer->GetComponent<MeshFilter>()->SetMesh(box);
    boxRenderer->transform()->SetEulerAngles({0, 30, 0});
    const auto white = Texture::Create(Texture2D(2, 2, Color32(255, 255, 255)));

    struct Look {
        const char* name;
        ShaderKind shader;
        Color materialColor;
        bool whiteTexture;
        bool colorsIgnored;
        std::optional<Color> meshColor;
    };
    const Color grey(0.7f, 0.7f, 0.7f), clearGrey(0.7f, 0.7f, 0.7f, 0.5f);
    const std::vector<std::vector<Look>> groups = {
        {{"the material's colour", ShaderKind::Lit, grey, false, false, {}},
         {"a white texture", ShaderKind::Lit, grey, true, false, {}},
         {"grey vertex colours", ShaderKind::Lit, Color::White(), false, false, grey},
         {"coloured vertices", ShaderKind::Lit, Color::White(), false, false, Color(0.7f, 0.7f, 0.7002f)},
         {"translucent vertices drawn opaque", ShaderKind::Lit, Color::White(), false, false, clearGrey},
         {"colours the material ignores", ShaderKind::Lit, grey, false, true, Color(0.9f, 0.1f, 0.1f)}},
        {{"a translucent material", ShaderKind::Transparent, clearGrey, false, false, {}},
         {"translucent vertices", ShaderKind::Transparent, Color::White(), false, false, clearGrey},
         {"translucent greys on a white texture", ShaderKind::Transparent, Color(1, 1, 1, 0.5f), true, false, grey}},
    };
    const Vector3 ballOnScreen = Camera::main()->WorldToScreenPoint({-1, 1, 0});
    for (const auto& group : groups) {
        Texture2D reference;
        for (const Look& look : group) {
            auto material = Material::Create(look.shader, look.materialColor);
            if (look.whiteTexture) material->SetMainTexture(white);
            material->SetVertexColors(!look.colorsIgnored);
            for (Mesh* mesh : {sphere.get(), box.get()})
                mesh->SetColors(look.meshColor ? std::vector<Color>(mesh->vertices().size(), *look.meshColor)
                                               : std::vector<Color>{});
            ballRenderer->SetSharedMaterial(material);
            boxRenderer->SetSharedMaterial(material);
            const Texture2D image = Frame();
            if (reference.empty()) {
                reference = image;
                const Color32 c = image.GetPixel(int(ballOnScreen.x), 720 - int(ballOnScreen.y));
                EXPECT_GT(Distance(c, Color32(kSky)), 40) << look.name << ": the ball is not drawn";
                continue;
            }
            int worst = 0;
            for (int y = 0; y < 720; ++y)
                for (int x = 0; x < 1280; ++x)
                    worst = std::max(worst, Distance(image.GetPixel(x, y), reference.GetPixel(x, y)));
            EXPECT_LE(worst, 1) << look.name << " against " << group.front().name;
        }
    }
}

TEST_F(GlRender, DrawsNearerThanTheFogGoWithoutItAndLookTheSame) {
    // Level with a box's middle: only its front face shows, 9 to 9.1 m away; its far corner is 11.1 m.
    MakeCamera({0, 1, 0}, {0, 0, 0});
    MakeSun();
    auto material = Material::Create(ShaderKind::Lit, Color(0.8f, 0.5f, 0.3f));
    MakeCube({0, 1, 10}, material, false)->transform()->SetLocalScale({2, 2, 2});
    auto nearer = Material::Create(ShaderKind::Lit, Color(0.3f, 0.5f, 0.8f));  // a batch of its own
    MakeCube({-0.6f, 0.8f, 8}, nearer, false)->transform()->SetLocalScale({0.5f, 0.5f, 0.5f});
    RenderSettings& settings = RenderSettings::Get();
    const RenderSettings saved = settings;
    settings.fogEnd = 40.0f;
    settings.fogStart = 10.0f;  // short of the box's far corner: drawn with fog, which adds nothing it shows
    const Texture2D withFog = Frame();
    const int fogFreeBefore = render().lastFrameStats().fogFreeDraws;
    settings.fogStart = 12.0f;  // beyond both
    const Texture2D withoutFog = Frame();
    const int fogFreeAfter = render().lastFrameStats().fogFreeDraws;
    settings.fogStart = 2.0f;  // fog over both: the picture changes
    const Texture2D fogged = Frame();
    settings = saved;

    EXPECT_EQ(fogFreeBefore, 1);  // the small box alone
    EXPECT_EQ(fogFreeAfter, 2);
    int differing = 0, fogChanged = 0;
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x) {
            differing += Distance(withFog.GetPixel(x, y), withoutFog.GetPixel(x, y)) > 0;
            fogChanged += Distance(fogged.GetPixel(x, y), withoutFog.GetPixel(x, y)) > 4;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(fogChanged, 10000);  // both boxes, not only the sky
}

// The same shader bodies compile as OpenGL ES 3.0, whose preprocessor is stricter.
class GlRenderEs : public GlRender {
protected:
    void SetUp() override {
        setenv("TESSVALE_GLES", "1", 1);
        GlRender::SetUp();
    }
    void TearDown() override {
        GlRender::TearDown();
        unsetenv("TESSVALE_GLES");
    }
};

TEST_F(GlRenderEs, LitAndUnlitMeshesDraw) {
    MakeCamera({0, 0, -6}, {0, 0, 0});
    MakeSun();
    MakeCube({-1.5f, 0, 0}, Material::Create(ShaderKind::Lit, Color(0.9f, 0.15f, 0.1f)), false);
    MakeCube({1.5f, 0, 0}, Material::Create(ShaderKind::Unlit, Color(0.1f, 0.9f, 0.1f)), false);
    const Texture2D image = Frame();
    const Vector3 left = Camera::main()->WorldToScreenPoint({-1.5f, 0, -0.5f});
    const Vector3 right = Camera::main()->WorldToScreenPoint({1.5f, 0, -0.5f});
    const Color32 l = image.GetPixel(int(left.x), 720 - int(left.y));
    const Color32 r = image.GetPixel(int(right.x), 720 - int(right.y));
    EXPECT_TRUE(Reddish(l)) << int(l.r) << "," << int(l.g) << "," << int(l.b);
    EXPECT_LT(Distance(r, Color32(25, 230, 25)), 12) << int(r.r) << "," << int(r.g) << "," << int(r.b);
}

TEST_F(GlRender, TexturesTintsSpritesAndParticlesReachThePicture) {
    MakeCamera({0, 0, -6}, {0, 0, 0});
    MakeSun();
    // An unlit quad with a green texture on the left, a blue sprite on the right.
    auto green = Texture::Create(Texture2D(4, 4, Color32(20, 200, 40)));
    auto unlit = Material::Create(ShaderKind::Unlit);
    unlit->SetMainTexture(green);
    GameObject* quad = GameObject::Create("Quad");
    quad->transform()->SetPosition({-2, 0, 0});
    quad->transform()->SetLocalScale({2, 2, 1});
    quad->AddComponent<MeshFilter>()->meshName = "Quad";
    quad->AddComponent<MeshRenderer>()->SetSharedMaterial(unlit);
    GameObject* marker = GameObject::Create("Marker");
    marker->transform()->SetPosition({2, 0, 0});
    auto* sprite = marker->AddComponent<SpriteRenderer>();
    sprite->color = Color(0.1f, 0.2f, 1.0f, 1.0f);
    sprite->size = {2, 2};
    GameObject* smoke = GameObject::Create("Smoke");
    smoke->transform()->SetPosition({0, -2, 0});
    auto* particles = smoke->AddComponent<ParticleSystem>();
    particles->startColor = Color(1, 1, 1, 1);
    particles->endColor = Color(1, 1, 1, 1);
    particles->Emit(20);

    const Texture2D image = Frame();
    const Vector3 left = Camera::main()->WorldToScreenPoint({-2, 0, 0});
    const Vector3 right = Camera::main()->WorldToScreenPoint({2, 0, 0});
    const Color32 g = image.GetPixel(int(left.x), 720 - int(left.y));
    const Color32 b = image.GetPixel(int(right.x), 720 - int(right.y));
    EXPECT_LT(Distance(g, Color32(20, 200, 40)), 12) << int(g.r) << "," << int(g.g) << "," << int(g.b);
    EXPECT_GT(b.b, 200);
    EXPECT_LT(b.r, 80);
    // The white puffs brighten the area around their emitter.
    const Vector3 puff = Camera::main()->WorldToScreenPoint({0, -2.0f, 0});
    const Color32 p = image.GetPixel(int(puff.x), 720 - int(puff.y));
    EXPECT_GT(int(p.r), int(Color32(kSky).r) + 40) << int(p.r) << "," << int(p.g) << "," << int(p.b);

    // Changing the sprite's colour changes the marking.
    sprite->color = Color(1.0f, 0.5f, 0.0f, 1.0f);
    const Texture2D changed = Frame();
    const Color32 o = changed.GetPixel(int(right.x), 720 - int(right.y));
    EXPECT_GT(o.r, 200);
    EXPECT_LT(o.b, 60);
}

// A picture file's texture lives on the GPU alone once drawn, and reads back the same.
TEST_F(GlRender, AFileTextureIsLetGoOfOnceUploadedAndStillReads) {
    MakeCamera({0, 0, -6}, {0, 0, 0});
    const Texture2D green(4, 4, Color32(20, 200, 40));
    const auto file = std::filesystem::temp_directory_path() / "tessvale_gl_file_texture.png";
    std::string error;
    ASSERT_TRUE(WritePng(green, file.string(), error)) << error;
    auto bytes = ReadTextFile(file, &error);
    std::filesystem::remove(file);
    ASSERT_TRUE(bytes) << error;
    auto texture = Texture::Decode(std::move(*bytes), "Green.png", error);
    ASSERT_TRUE(texture) << error;
    auto unlit = Material::Create(ShaderKind::Unlit);
    unlit->SetMainTexture(texture);
    GameObject* quad = GameObject::Create("Quad");
    quad->transform()->SetLocalScale({2, 2, 1});
    quad->AddComponent<MeshFilter>()->meshName = "Quad";
    quad->AddComponent<MeshRenderer>()->SetSharedMaterial(unlit);
    const Texture2D image = Frame();
    const Color32 c = image.GetPixel(640, 360);
    EXPECT_LT(Distance(c, Color32(20, 200, 40)), 12) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    EXPECT_TRUE(texture->pixelsReleased());
    EXPECT_EQ(texture->image().pixels(), green.pixels());
}

TEST_F(GlRender, TerrainLayersBlendByTheirWeights) {
    MakeCamera({5, 12, 5}, {90, 0, 0});  // straight down on the middle of the terrain
    MakeSun();
    auto* terrain = GameObject::Create("Terrain")->AddComponent<Terrain>();
    terrain->SetResolution(11);
    terrain->SetSize({10, 1, 10});
    terrain->layers.resize(2);
    terrain->layers[0].texture.Set(Texture::Create(Texture2D(2, 2, Color32(230, 40, 30))));
    terrain->layers[1].texture.Set(Texture::Create(Texture2D(2, 2, Color32(30, 60, 230))));
    for (int z = 0; z < 11; ++z)
        for (int x = 0; x < 11; ++x)
            terrain->SetWeights(x, z, x < 5 ? std::vector<float>{1, 0} : std::vector<float>{0, 1});
    const Texture2D image = Frame();
    const Vector3 west = Camera::main()->WorldToScreenPoint({2, 0, 5});
    const Vector3 east = Camera::main()->WorldToScreenPoint({8, 0, 5});
    const Color32 w = image.GetPixel(int(west.x), 720 - int(west.y));
    const Color32 e = image.GetPixel(int(east.x), 720 - int(east.y));
    EXPECT_TRUE(Reddish(w)) << int(w.r) << "," << int(w.g) << "," << int(w.b);
    EXPECT_TRUE(e.b > e.r * 2) << int(e.r) << "," << int(e.g) << "," << int(e.b);
}

TEST_F(GlRender, StatsOverlayDrawsAPanelWithText) {
    MakeCamera({0, 0, -5}, {0, 0, 0})->clearFlags = CameraClearFlags::SolidColor;
    const Texture2D plain = Frame();
    render().SetStatsOverlay(true);
    Step();  // one frame to measure, then the line shows
    const Texture2D shown = Frame();
    if (const char* dir = std::getenv("TESSVALE_TEST_PICTURES")) {
        std::string error;
        WritePng(shown, std::string(dir) + "/stats_overlay.png", error);
    }
    // The corner is darkened by the panel and has bright glyph pixels in it.
    const Color32 background = plain.GetPixel(20, 20);
    EXPECT_GT(Share(shown, 0, 0, 200, 30, [&](Color32 c) { return c.b + 30 < background.b; }), 0.6f);
    EXPECT_GT(Share(shown, 0, 0, 400, 40, [](Color32 c) { return c.r > 200 && c.g > 200 && c.b > 200; }), 0.02f);
    EXPECT_EQ(Share(plain, 0, 0, 400, 40, [](Color32 c) { return c.r > 200 && c.g > 200 && c.b > 200; }), 0.0f);
}

TEST_F(GlRender, CameraDrawsIntoARenderTextureThatReadsBack) {
    Camera* camera = MakeCamera({0, 0, -5}, {0, 0, 0});
    auto target = RenderTexture::Create(64, 32, "Paint");
    camera->targetTexture = target;
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = Color(1, 0, 1, 1);
    Step();
    const Texture2D pixels = target->ReadPixels();
    ASSERT_EQ(pixels.width(), 64);
    ASSERT_EQ(pixels.height(), 32);
    EXPECT_EQ(pixels.GetPixel(10, 10), Color32(255, 0, 255, 255));
    target->Clear(Color(0, 1, 0, 1));
    EXPECT_EQ(target->ReadPixels().GetPixel(3, 3), Color32(0, 255, 0, 255));
}

TEST_F(GlRender, ASpriteStandsUprightAsItsPictureIsStored) {
    MakeCamera({0, 0, -5}, {0, 0, 0});
    Texture2D picture(4, 4, Color32(30, 60, 220));
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y) picture.SetPixel(x, y, Color32(220, 40, 30));  // the top rows: red
    GameObject* sign = GameObject::Create("Sign");
    auto* sprite = sign->AddComponent<SpriteRenderer>();
    sprite->sprite.Set(Texture::Create(std::move(picture)));
    sprite->size = {2, 2};

    const Texture2D image = Frame();
    const Vector3 top = Camera::main()->WorldToScreenPoint({0, 0.5f, 0});
    const Vector3 bottom = Camera::main()->WorldToScreenPoint({0, -0.5f, 0});
    EXPECT_TRUE(Reddish(image.GetPixel(int(top.x), 720 - int(top.y))));
    EXPECT_GT(image.GetPixel(int(bottom.x), 720 - int(bottom.y)).b, 150);
}

}  // namespace

// A resolution scale below 1 draws the window's cameras into fewer pixels and stretches them
// over the whole window: the picture keeps its place and size; the interface is not scaled.
TEST_F(GlRender, AResolutionScaleDrawsFewerPixelsStretchedOverTheWindow) {
    MakeCamera({0, 0, -6}, {0, 0, 0});
    MakeSun();
    MakeCube({0, 0, 0}, Material::Create(ShaderKind::Unlit, Color(0.9f, 0.15f, 0.1f)), false);
    // The red box's bounds in the picture.
    auto bounds = [](const Texture2D& image) {
        int x0 = image.width(), x1 = -1, y0 = image.height(), y1 = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (Reddish(image.GetPixel(x, y))) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        return std::array<int, 4>{x0, y0, x1, y1};
    };
    const auto full = bounds(Frame());
    EXPECT_EQ(render().lastFrameStats().sceneWidth, 1280);
    ASSERT_GT(full[2] - full[0], 100) << "the cube is in view";

    struct Case {
        float scale;
        int width, height;
    } cases[] = {{0.5f, 640, 360}, {0.75f, 960, 540}, {1.0f, 1280, 720}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        Application::quality().resolutionScale = c.scale;
        const Texture2D image = Frame();
        ASSERT_EQ(image.width(), 1280);
        EXPECT_EQ(render().lastFrameStats().sceneWidth, c.width);
        EXPECT_EQ(render().lastFrameStats().sceneHeight, c.height);
        const auto scaled = bounds(image);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(scaled[size_t(i)], full[size_t(i)], 3) << "edge " << i;
    }
}
