#pragma once
// tessvale-terrain's commands for level makers: describe, check, resave and draw a level
// terrain file through the game's own reader and writer (terrain/TerrainFile.h). Each command
// writes its report to `out`, its errors to `err`, and returns the process exit code.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Texture2D.h"
#include "engine/core/math/Color.h"
#include "terrain/TerrainData.h"

namespace TerrainTool {

inline constexpr int kExitOk = 0;
inline constexpr int kExitProblem = 1;  // the file is unusable, unreadable or unwritable
inline constexpr int kExitUsage = 2;    // the command line was wrong

// Cell sizes (scale / resolution, world units) outside this range are refused as absurd.
inline constexpr float kMinCellSize = 0.001f;
inline constexpr float kMaxCellSize = 1000.0f;

// `info FILE`: sizes, voxel counts, dug voxels of both grids, bedrock, piles, origin, scenery.
int Info(const std::filesystem::path& file, std::ostream& out, std::ostream& err);

// What the game plays in reasonable time and memory: a 64 x 64 x 64 grid (about 0.6 s to build
// and some 400 MB on a desktop; the game itself refuses grids over CubeTerrainGenerator::kMaxVoxels)
// and a thousand loose dirt piles (each a rigid body). `check` refuses more.
inline constexpr int64_t kMaxPlayableVoxels = int64_t{64} * 64 * 64;
inline constexpr int64_t kMaxPlayablePiles = 1000;

// `check FILE`: warnings ("warning: FILE: ...") to `out`, errors ("error: FILE: ...") to `err`,
// then "OK: FILE: ..." when there were no errors. Non-zero on any error, or on any warning
// when `strict`.
int Check(const std::filesystem::path& file, bool strict, std::ostream& out, std::ostream& err);

// `resave IN OUT`: reads IN and writes it (atomically) to OUT in the game's layout.
int Resave(const std::filesystem::path& in, const std::filesystem::path& outFile, std::ostream& out, std::ostream& err);

// `render FILE OUT.png`: draws nothing for a file `check` finds errors in (they are printed);
// otherwise the top view (below) written as PNG through a temporary file renamed
// over OUT.png, so a failed render leaves no partial picture.
int Render(const std::filesystem::path& file, const std::filesystem::path& png, std::ostream& out, std::ostream& err);

// ---- the pieces the commands are made of ----

// One thing wrong with a record: an error makes the file unusable, a warning is what the game
// logs and then works around.
struct Finding {
    bool error = false;
    std::string message;  // without the file name
};
// Everything Check reports for `data`, in a fixed order.
std::vector<Finding> Validate(const TerrainData& data);

// W × L × D without overflow; nullopt when it does not fit in 64 bits.
std::optional<int64_t> CheckedVoxelCount(const TerrainData& data);

// A grid's voxels by index: present or dug. Entries missing from a short (or absent) array
// count as present, as the game builds them; entries past the voxel count are left out.
std::vector<bool> GridFlags(const std::optional<std::vector<bool>>& flags, int64_t voxelCount);

// The column of width index k and length index i that a world position falls in (voxels are
// centred on origin + (cellLength · i, -cellDepth · j, cellWidth · k)); nullopt when it is
// outside the grid or not finite.
struct Column {
    int k = 0;
    int i = 0;
};
std::optional<Column> ColumnAt(const TerrainData& data, const engine::Vector3& world);

// The top view: the play grid on the left, a gap, the target grid on the right. Seen from
// above with world +x (length, index i) to the right and world +z (width, index k) up, so
// column (k, i) is the square at x = i·s (+ the target's offset), y = (W − 1 − k)·s.
struct TopViewLayout {
    int pixelsPerVoxel = 0;  // s
    int gap = 0;             // pixels between the grids
    int width = 0;           // 2·L·s + gap
    int height = 0;          // W·s
    int targetLeft = 0;      // x of the target grid's first column: L·s + gap
};
// Pixels per voxel: enough for a picture at least 256 wide, from 1 to 64.
TopViewLayout LayoutFor(int voxelsWide, int voxelsLong);
// Pictures larger than this on either side are refused.
inline constexpr int kMaxPictureSide = 8192;

// Colours of the top view: a column is shaded from kHole (no voxel present) to kDirt (all D).
inline constexpr engine::Color32 kHole{38, 28, 22, 255};
inline constexpr engine::Color32 kDirt{176, 124, 72, 255};
inline constexpr engine::Color32 kBackground{240, 240, 240, 255};
inline constexpr engine::Color32 kPile{60, 220, 90, 255};
// The shade of a column with `present` of `depth` voxels present.
engine::Color32 ColumnColour(int present, int depth);

// The top view of `data`; nullopt with `error` set when the grid cannot be drawn.
std::optional<engine::Texture2D> TopView(const TerrainData& data, std::string& error);

}  // namespace TerrainTool
