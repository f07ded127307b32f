// render: the top view of both grids, written as PNG through a temporary file.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <system_error>

#include <fmt/format.h>

#include "engine/render/RenderSystem.h"
#include "terrain/CubeTerrainGenerator.h"
#include "terrain/TerrainFile.h"
#include "tools/terrain/TerrainTool.h"

namespace TerrainTool {
namespace {

// Turns a terrain record into a picture of its two grids seen from above and saves it as a PNG.
// Render reads the file, stops if validation finds errors, has TopView draw, then writes a
// temporary file and renames it. TopView turns away empty or oversized grids before it creates the
// image, takes its measurements from LayoutFor and lets DrawGrid shade both grids; the pile
// squares come last so that they lie over the shading. Rectangles are half-open (x1 and y1 are
// excluded), and FillRect clips them to the image.
void FillRect(engine::Texture2D& image, int x0, int y0, int x1, int y1, engine::Color32 colour) {
    for (int y = std::max(y0, 0); y < std::min(y1, image.height()); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, image.width()); ++x) image.SetPixel(x, y, colour);
}

// Draws one grid's columns with its left edge at `left`.
void DrawGrid(engine::Texture2D& image, const TopViewLayout& layout, int left, const TerrainData& data,
              const std::vector<bool>& flags) {
    const int W = data.VoxelsWide(), L = data.VoxelsLong(), D = data.VoxelsDeep();
    const int s = layout.pixelsPerVoxel;
    for (int i = 0; i < L; ++i)
        for (int k = 0; k < W; ++k) {
            // The flags are indexed without a bounds check, so the caller must pass one entry per
            // voxel; GridFlags pads short arrays to that length.
            int present = 0;
            for (int j = 0; j < D; ++j)
                if (flags[size_t(data.IndexOf(k, j, i))]) ++present;
            // Image rows run downwards while k runs upwards, hence the flip: with W = 3 and s =
            // 43, k = 0 starts at y = 86 and k = 2 at y = 0.
            const int x = left + i * s, y = (W - 1 - k) * s;
            FillRect(image, x, y, x + s, y + s, ColumnColour(present, D));
        }
}

}  // namespace

TopViewLayout LayoutFor(int voxelsWide, int voxelsLong) {
    TopViewLayout layout;
    const int64_t across = 2 * int64_t(std::max(voxelsLong, 0)) + 2;  // both grids and a two-voxel gap
    // Division rounded up, so the picture reaches 256 pixels: 2 voxels long gives across = 6 and
    // (256 + 5) / 6 = 43. The lower bound of 1 keeps long grids from getting zero pixels per
    // voxel.
    layout.pixelsPerVoxel = int(std::clamp<int64_t>((256 + across - 1) / across, 1, 64));
    const int s = layout.pixelsPerVoxel;
    // Two voxels wide, but at least 4 pixels, so the grids stay visibly apart when s is 1.
    layout.gap = std::max(4, 2 * s);
    const int64_t gridWidth = int64_t(std::max(voxelsLong, 0)) * s;
    // Computed in 64 bits because twice the length times s can pass the int range.
    const int64_t width = 2 * gridWidth + layout.gap, height = int64_t(std::max(voxelsWide, 0)) * s;
    // Sizes past the int range are clamped; TopView refuses anything over kMaxPictureSide anyway.
    layout.width = int(std::min<int64_t>(width, INT32_MAX));
    layout.height = int(std::min<int64_t>(height, INT32_MAX));
    layout.targetLeft = int(std::min<int64_t>(gridWidth + layout.gap, INT32_MAX));
    return layout;
}

engine::Color32 ColumnColour(int present, int depth) {
    if (depth <= 0) return kHole;
    // Keeps both weights in mix non-negative, so the result stays between the two end colours.
    present = std::clamp(present, 0, depth);
    auto mix = [&](std::uint8_t hole, std::uint8_t dirt) {
        // Adding depth / 2 rounds to nearest instead of down. One of two voxels present gives red
        // (38 + 176 + 1) / 2 = 107.
        return std::uint8_t((int(hole) * (depth - present) + int(dirt) * present + depth / 2) / depth);
    };
    return {mix(kHole.r, kDirt.r), mix(kHole.g, kDirt.g), mix(kHole.b, kDirt.b), 255};
}

std::optional<engine::Texture2D> TopView(const TerrainData& data, std::string& error) {
    const int W = data.VoxelsWide(), L = data.VoxelsLong(), D = data.VoxelsDeep();
    const std::optional<int64_t> count = CheckedVoxelCount(data);
    if (W < 1 || L < 1 || D < 1) {
        error = fmt::format("the grid has no voxels ({} x {} x {}); see 'check'", W, L, D);
        return std::nullopt;
    }
    // An empty count means the product overflowed. This must come before GridFlags, which is asked
    // for *count entries.
    if (!count || *count > CubeTerrainGenerator::kMaxVoxels) {
        error = fmt::format("the grid ({} x {} x {}) has more than the {} voxels the game builds", W, L, D,
                            CubeTerrainGenerator::kMaxVoxels);
        return std::nullopt;
    }
    const TopViewLayout layout = LayoutFor(W, L);
    // A grid can pass the voxel limit and still be too long to draw: 1 x 8192 x 1 has only 8192
    // voxels but needs 2 * 8192 + 4 = 16388 pixels across.
    if (layout.width > kMaxPictureSide || layout.height > kMaxPictureSide) {
        error = fmt::format("the top view would be {} x {} pixels, more than {} on a side", layout.width, layout.height,
                            kMaxPictureSide);
        return std::nullopt;
    }

    engine::Texture2D image(layout.width, layout.height, kBackground);
    DrawGrid(image, layout, 0, data, GridFlags(data.cubes, *count));
    DrawGrid(image, layout, layout.targetLeft, data, GridFlags(data.targetState, *count));

    // Piles over the play grid: a square at the pile's exact position, kept inside the grid.
    if (data.looseDirtObjectPositions) {
        const int s = layout.pixelsPerVoxel, r = std::max(1, s / 4);
        const int gridWidth = L * s, gridHeight = W * s;
        for (const engine::Vector3& p : *data.looseDirtObjectPositions) {
            // Besides piles off the grid this drops positions that are not finite, which could not
            // be converted to int below.
            if (!ColumnAt(data, p)) continue;
            const double i = (double(p.x) - data.originPoint.x) / data.CellLength();
            const double k = (double(p.z) - data.originPoint.z) / data.CellWidth();
            // Voxels are centred on whole indices, so half a voxel is added to measure from the
            // grid's left edge: i = 1 at s = 43 gives 64, the middle of the second column.
            const int cx = std::clamp(int(std::floor((i + 0.5) * s)), 0, gridWidth - 1);
            // Same flip as in DrawGrid. The clamp matters at the border, where k = -0.5 would give
            // gridHeight, one row too low.
            const int cy = std::clamp(int(std::floor((double(W) - 0.5 - k) * s)), 0, gridHeight - 1);
            // Cut at the grid's own edges, since FillRect only knows the image's and a mark at the
            // right edge would spill into the gap.
            FillRect(image, std::max(cx - r, 0), std::max(cy - r, 0), std::min(cx + r + 1, gridWidth),
                     std::min(cy + r + 1, gridHeight), kPile);
        }
    }
    return image;
}

int Render(const std::filesystem::path& file, const std::filesystem::path& png, std::ostream& out, std::ostream& err) {
    std::string error;
    const auto data = TerrainFile::Read(file, error);
    if (!data) {
        err << "error: " << error << "; " << png.string() << " not written\n";
        return kExitProblem;
    }
    // What check refuses is not drawn: a picture would pass it off as a level.
    int refused = 0;
    for (const Finding& f : Validate(*data)) {
        // Warnings do not stop the drawing; all errors are printed before giving up.
        if (!f.error) continue;
        err << "error: " << file.string() << ": " << f.message << '\n';
        ++refused;
    }
    if (refused > 0) {
        err << "error: " << file.string() << " does not pass 'check'; " << png.string() << " not written\n";
        return kExitProblem;
    }
    const auto image = TopView(*data, error);
    if (!image) {
        err << "error: " << file.string() << ": cannot draw a top view: " << error << "; " << png.string()
            << " not written\n";
        return kExitProblem;
    }

    // Written beside the target under a temporary name and renamed over it: a reader sees the
    // old picture or the whole new one, never half of one.
    std::error_code ec;
    // The result is not examined here: if the folder cannot be made, the write below fails and
    // reports it.
    if (png.has_parent_path()) std::filesystem::create_directories(png.parent_path(), ec);
    std::filesystem::path temp = png;
    // Appends to the file name, giving a sibling such as top.png.tmp-123. Staying in one folder
    // keeps the rename within one file system, and the process id keeps simultaneous runs apart.
    temp += fmt::format(".tmp-{}", ::getpid());
    if (!engine::WritePng(*image, temp.string(), error)) {
        std::filesystem::remove(temp, ec);
        err << "error: " << png.string() << " not written: " << error << '\n';
        return kExitProblem;
    }
    std::filesystem::rename(temp, png, ec);
    if (ec) {
        // A separate code, so that the clean-up does not overwrite the rename's error, which is
        // printed next.
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        err << "error: " << png.string() << " not written: " << ec.message() << '\n';
        return kExitProblem;
    }
    // Depends only on the two sizes, so it repeats the layout TopView used.
    const TopViewLayout layout = LayoutFor(data->VoxelsWide(), data->VoxelsLong());
    out << fmt::format("wrote {}: {} x {} pixels, {} per voxel; play grid left, target grid right\n", png.string(),
                       layout.width, layout.height, layout.pixelsPerVoxel);
    return kExitOk;
}

}  // namespace TerrainTool
