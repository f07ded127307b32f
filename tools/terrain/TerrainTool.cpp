// info, check and resave, and the checks and grid helpers they share with render.
#include "tools/terrain/TerrainTool.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "terrain/CubeTerrainGenerator.h"
#include "terrain/TerrainFile.h"

namespace TerrainTool {
namespace {

using TerrainFile::FormatFloat;

// One axis of the grid as the file spells it.
struct Axis {
    const char* across;  // "across the width"
    const char* sizeName;
    const char* resolutionName;
    const char* scaleName;
    // The fields from here on mix two sources: size, resolution and scale are copied straight from
    // the file, while voxels and cell are what TerrainData derives from them. Validate checks the
    // first three before it trusts the derived two.
    int32_t size;
    float resolution;
    float scale;
    int voxels;
    // World size of one voxel along this axis, the scale divided by the resolution: a scale of 1
    // with a resolution of 2 gives cells of 0.5.
    float cell;
};

// Builds the three axes in the order width, length, depth, which is also the order in which
// Validate reports their problems. Each row pairs the file's field names with their values, so one
// loop can check all three axes and still name the exact field at fault.
std::vector<Axis> Axes(const TerrainData& d) {
    return {{"across the width", "mapWidth", "widthResolution", "widthScale", d.mapWidth, d.widthResolution,
             d.widthScale, d.VoxelsWide(), d.CellWidth()},
            {"along the length", "mapLength", "lengthResolution", "lengthScale", d.mapLength, d.lengthResolution,
             d.lengthScale, d.VoxelsLong(), d.CellLength()},
            {"in depth", "mapDepth", "depthResolution", "depthScale", d.mapDepth, d.depthResolution, d.depthScale,
             d.VoxelsDeep(), d.CellDepth()}};
}

// Uses the terrain file's own float formatting, so positions in messages read as they do in the
// file.
std::string Vec(const engine::Vector3& v) {
    return fmt::format("({}, {}, {})", FormatFloat(v.x), FormatFloat(v.y), FormatFloat(v.z));
}

// One NaN or infinite component is enough to fail, since such a position can neither be placed nor
// divided into columns.
bool Finite(const engine::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Only exactly 1 takes the singular: 0 gives "0 entries", 1 gives "1 entry".
std::string Plural(int64_t n, const char* one, const char* many) {
    return fmt::format("{} {}", n, n == 1 ? one : many);
}

// Checks of one positive float field; false (and an error) when it is not usable.
bool CheckPositive(std::vector<Finding>& findings, const char* name, float value) {
    // Tested before the sign because NaN <= 0 is false: without this step a NaN would pass the
    // test below and be reported as usable.
    if (!std::isfinite(value)) {
        findings.push_back(
            {true, fmt::format("{} is {}; it must be a finite number above 0", name, FormatFloat(value))});
        return false;
    }
    if (value <= 0.0f) {
        findings.push_back({true, fmt::format("{} is {}; it must be above 0", name, FormatFloat(value))});
        return false;
    }
    return true;
}

// A grid's array against its voxel count (the bedrock's entry, past the voxels, is not counted).
struct Entries {
    // present and dug cover only voxels that have an entry, so present + dug + missing adds up to
    // the voxel count when that count is not negative.
    int64_t present = 0;
    int64_t dug = 0;
    int64_t missing = 0;  // voxels without an entry (built present)
};

// Counts no further than the shorter of the array and the grid. With 8 voxels and 9 flags, the
// ninth (the bedrock's) is left out and missing is 0; with 5 flags, missing is 3.
Entries CountEntries(const std::vector<bool>& flags, int64_t voxelCount) {
    Entries e;
    const int64_t n = std::min<int64_t>(int64_t(flags.size()), voxelCount);
    // The conditional picks one of the two counters itself, not a copy, so the increment lands in
    // e.present or e.dug.
    for (int64_t i = 0; i < n; ++i) (flags[size_t(i)] ? e.present : e.dug)++;
    e.missing = voxelCount - n;
    return e;
}

// An absent array and an empty one read differently: absent gives "all present when built", while
// an empty one over 8 voxels gives 0 present, 0 dug and 8 without an entry.
std::string GridSummary(const std::optional<std::vector<bool>>& flags, int64_t voxelCount) {
    if (!flags) return fmt::format("{}, all present when built", Plural(voxelCount, "voxel", "voxels"));
    const Entries e = CountEntries(*flags, voxelCount);
    std::string text = fmt::format("{}: {} present, {} dug", Plural(voxelCount, "voxel", "voxels"), e.present, e.dug);
    if (e.missing > 0) text += fmt::format(", {} without an entry (built present)", e.missing);
    return text;
}

// Gives the array's raw length, extra entries included, unlike GridSummary, which stops at the
// voxel count. A complete <cubes> for 8 voxels therefore shows 9 entries here.
std::string ArrayNote(const char* name, const std::optional<std::vector<bool>>& flags) {
    if (!flags) return fmt::format("(no <{}>)", name);
    return fmt::format("(<{}>: {})", name, Plural(int64_t(flags->size()), "entry", "entries"));
}

// Rows of label, value and an optional note, printed in aligned columns.
struct Row {
    std::string label, value, note;
};

// Works in two passes, because the column widths must be known before the first row is printed.
void PrintRows(std::ostream& out, const std::vector<Row>& rows) {
    size_t labelWidth = 0, valueWidth = 0;
    for (const Row& r : rows) {
        labelWidth = std::max(labelWidth, r.label.size());
        // Only values followed by a note widen the column, so a long file path without a note does
        // not push the other rows' notes far to the right.
        if (!r.note.empty()) valueWidth = std::max(valueWidth, r.value.size());
    }
    for (const Row& r : rows) {
        std::string line = fmt::format("{:<{}}  {}", r.label, labelWidth, r.value);
        // Pads with an empty string of the remaining width. The subtraction cannot wrap below
        // zero, because a row with a note took part in computing valueWidth. Rows without a note
        // get no trailing spaces.
        if (!r.note.empty()) line += fmt::format("{:<{}}  {}", "", valueWidth - r.value.size(), r.note);
        out << line << '\n';
    }
}

}  // namespace

// Multiplies in 64 bits and gives nullopt when the product does not fit. With 3,000,000 voxels on
// each axis the first product, 9e12, fits, but the second, 2.7e19, is past the limit of about
// 9.2e18. Callers must handle nullopt before they index or count anything.
std::optional<int64_t> CheckedVoxelCount(const TerrainData& data) {
    int64_t count = 0;
    if (__builtin_mul_overflow(int64_t(data.VoxelsWide()), int64_t(data.VoxelsLong()), &count)) return std::nullopt;
    if (__builtin_mul_overflow(count, int64_t(data.VoxelsDeep()), &count)) return std::nullopt;
    return count;
}

// Returns exactly one flag per voxel: missing entries become present, as the game builds them, and
// extra ones such as the bedrock's are dropped. An absent array gives a grid that is wholly
// present.
std::vector<bool> GridFlags(const std::optional<std::vector<bool>>& flags, int64_t voxelCount) {
    // The clamp to 0 matters because a negative count converted to size_t would ask for an
    // enormous vector.
    std::vector<bool> out(size_t(std::max<int64_t>(voxelCount, 0)), true);
    if (flags)
        for (size_t n = 0; n < out.size() && n < flags->size(); ++n) out[n] = (*flags)[n];
    return out;
}

// Finds the column of voxels a world position lies over or under; the height plays no part beyond
// having to be finite. Gives nullopt outside the grid, and also when the grid or the position
// cannot be computed with, so Info can call it on data that has not been validated.
std::optional<Column> ColumnAt(const TerrainData& data, const engine::Vector3& world) {
    const int W = data.VoxelsWide(), L = data.VoxelsLong();
    const double cellW = data.CellWidth(), cellL = data.CellLength();
    // The cell sizes are divisors below, so zero, negative, infinite and NaN sizes must all leave
    // here.
    if (W <= 0 || L <= 0 || !(std::isfinite(cellW) && cellW > 0) || !(std::isfinite(cellL) && cellL > 0))
        return std::nullopt;
    if (!Finite(world) || !Finite(data.originPoint)) return std::nullopt;
    // Voxel (k, j, i) is centred at origin + (cellL·i, −cellD·j, cellW·k): world x runs along the
    // length, world z across the width.
    const double i = std::floor((double(world.x) - data.originPoint.x) / cellL + 0.5);
    // Adding 0.5 before the floor accounts for voxels being centred on their grid points. With
    // cells of 0.5 and the origin at 0, a coordinate of 0.7 gives floor(1.4 + 0.5) = 1, and voxel
    // 1 does span 0.25 to 0.75.
    const double k = std::floor((double(world.z) - data.originPoint.z) / cellW + 0.5);
    // The range is checked while the values are still doubles, because converting a double too
    // large for int is undefined. The lower edge belongs to the grid: half a cell before the
    // origin gives exactly 0.
    if (i < 0 || i >= L || k < 0 || k >= W) return std::nullopt;
    return Column{int(k), int(i)};
}

// Collects all findings instead of stopping at the first, so one run shows what needs attention.
// Later checks depend on earlier ones through gridUsable: the voxel limits and array lengths are
// compared only when each axis passed. An empty result means nothing to report.
std::vector<Finding> Validate(const TerrainData& data) {
    std::vector<Finding> findings;
    auto error = [&](std::string message) { findings.push_back({true, std::move(message)}); };
    auto warn = [&](std::string message) { findings.push_back({false, std::move(message)}); };

    // The grid's size: every axis needs at least one voxel of a sensible size.
    bool gridUsable = true;
    // Each axis gets its own ok flag, so a bad width does not hide problems in length or depth.
    for (const Axis& a : Axes(data)) {
        bool ok = true;
        if (a.size < 1) {
            error(fmt::format("{} is {}; it must be at least 1", a.sizeName, a.size));
            ok = false;
        }
        // CheckPositive stands on the left of && so that it runs even when ok is already false;
        // swapped, a bad size would suppress the messages about resolution and scale.
        ok = CheckPositive(findings, a.resolutionName, a.resolution) && ok;
        ok = CheckPositive(findings, a.scaleName, a.scale) && ok;
        if (ok) {
            const float product = a.resolution * float(a.size);  // as the game computes it
            // Positive inputs can still leave an axis empty: a size of 3 at a resolution of 0.25
            // gives 0.75, which truncates to no voxel.
            if (a.voxels == 0) {
                error(fmt::format("{} x {} = {} gives no voxel {}", a.sizeName, a.resolutionName, FormatFloat(product),
                                  a.across));
                ok = false;
            } else if (product < 1e7f && std::abs(product - std::round(product)) > 1e-3f * std::max(1.0f, product)) {
                // Only a warning, since the grid can still be built: a size of 10 at a resolution
                // of 0.25 gives 2.5, hence 2 voxels, and the axis stays usable.
                warn(fmt::format("{} x {} = {} is not a whole number; the game truncates it to {} {}", a.sizeName,
                                 a.resolutionName, FormatFloat(product), Plural(a.voxels, "voxel", "voxels"),
                                 a.across));
            }
            // Written as a negated "in range" test so that a NaN or infinite cell size fails too.
            // It is skipped for an axis with no voxels, which has its error already.
            if (ok && !(std::isfinite(a.cell) && a.cell >= kMinCellSize && a.cell <= kMaxCellSize)) {
                error(fmt::format("a voxel would be {} {} ({} / {}); sizes from {} to {} are accepted",
                                  FormatFloat(a.cell), a.across, a.scaleName, a.resolutionName,
                                  FormatFloat(kMinCellSize), FormatFloat(kMaxCellSize)));
                ok = false;
            }
        }
        gridUsable = gridUsable && ok;
    }
    const std::optional<int64_t> count = CheckedVoxelCount(data);
    // A count that overflowed is treated like one above the limit. This branch takes each usable
    // grid without a count, which is what lets the next branch, and the array checks further down,
    // dereference count.
    if (gridUsable && (!count || *count > CubeTerrainGenerator::kMaxVoxels)) {
        error(fmt::format("the grid is {} x {} x {} = {} voxels, more than the {} the game builds", data.VoxelsWide(),
                          data.VoxelsLong(), data.VoxelsDeep(), count ? fmt::format("{}", *count) : "over 2^63",
                          CubeTerrainGenerator::kMaxVoxels));
        gridUsable = false;
    } else if (gridUsable && *count > kMaxPlayableVoxels) {
        // gridUsable stays true here: the grid is too big to play well but can still be indexed,
        // so the array lengths below are compared as usual.
        error(
            fmt::format("the grid is {} x {} x {} = {} voxels, more than the {} the game plays in reasonable time "
                        "and memory",
                        data.VoxelsWide(), data.VoxelsLong(), data.VoxelsDeep(), *count, kMaxPlayableVoxels));
    }
    // Independent of the grid, so it is checked even when an axis is unusable.
    if (data.looseDirtObjectPositions && int64_t(data.looseDirtObjectPositions->size()) > kMaxPlayablePiles)
        error(fmt::format("{} loose dirt piles, more than the {} the game plays in reasonable time",
                          data.looseDirtObjectPositions->size(), kMaxPlayablePiles));

    // Each component is reported by name, so a file with two bad ones gets two errors.
    for (const auto& [part, value] :
         {std::pair{"x", data.originPoint.x}, {"y", data.originPoint.y}, {"z", data.originPoint.z}})
        if (!std::isfinite(value))
            error(fmt::format("originPoint.{} is {}; the grid cannot be placed", part, FormatFloat(value)));

    // The arrays: the game builds missing entries present and ignores extra ones (and logs a
    // short array), so these are warnings. They are only compared with a usable grid.
    if (gridUsable) {
        const int64_t n = *count;
        // A complete <cubes> holds one entry more than there are voxels. For 8 voxels, 9 entries
        // pass silently, 7 leave one voxel missing, 8 lack only the bedrock's entry, and 10 have
        // one to ignore.
        if (!data.cubes) {
            warn("no <cubes>: the game builds every play voxel present, and the bedrock");
        } else if (const int64_t size = int64_t(data.cubes->size()); size < n) {
            warn(fmt::format("<cubes> has {} for {} and the bedrock; the game builds the {} missing voxels present",
                             Plural(size, "entry", "entries"), Plural(n, "voxel", "voxels"), n - size));
        } else if (size == n) {
            warn(
                fmt::format("<cubes> has no bedrock entry ({} need {} entries, the last for the bedrock); the game "
                            "keeps the bedrock",
                            Plural(n, "voxel", "voxels"), n + 1));
        } else if (size > n + 1) {
            warn(fmt::format("<cubes> has {} entries, {} expected ({} and the bedrock); the game ignores the last {}",
                             size, n + 1, Plural(n, "voxel", "voxels"), size - n - 1));
        }
        // The target grid has no bedrock entry, so here the expected length is the voxel count
        // itself and one entry more already counts as extra.
        if (!data.targetState) {
            warn("no <targetState>: the game builds every target voxel present (nothing to dig)");
        } else if (const int64_t size = int64_t(data.targetState->size()); size < n) {
            warn(fmt::format("<targetState> has {} for {}; the game builds the {} missing voxels present",
                             Plural(size, "entry", "entries"), Plural(n, "voxel", "voxels"), n - size));
        } else if (size > n) {
            warn(fmt::format("<targetState> has {} for {}; the game ignores the last {}",
                             Plural(size, "entry", "entries"), Plural(n, "voxel", "voxels"), size - n));
        }
    }

    if (data.looseDirtObjectPositions)
        for (size_t p = 0; p < data.looseDirtObjectPositions->size(); ++p) {
            const engine::Vector3& v = (*data.looseDirtObjectPositions)[p];
            // Piles are numbered from 1 in the message, matching the "pile 1" rows that Info
            // prints.
            if (!Finite(v))
                error(fmt::format("loose dirt pile {} is at {}; its position must be finite numbers", p + 1, Vec(v)));
        }

    if (!data.levelEnvironmentPrefab || data.levelEnvironmentPrefab->empty())
        warn("no levelEnvironmentPrefab: the game places no scenery");
    return findings;
}

// Describes the terrain without calling Validate, so a file that Check would reject can still be
// inspected; only a failed read gives a problem exit code. Rows are gathered first and printed
// together, since PrintRows needs them all to align the columns.
int Info(const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
    std::string readError;
    const auto data = TerrainFile::Read(file, readError);
    if (!data) {
        err << "error: " << readError << '\n';
        return kExitProblem;
    }
    const TerrainData& d = *data;
    const std::optional<int64_t> count = CheckedVoxelCount(d);
    // The 0 only stands in when the count overflowed. The rows below test count before they use n,
    // so it is not shown as a real size.
    const int64_t n = count.value_or(0);

    std::vector<Row> rows;
    rows.push_back({"file", file.string(), ""});
    rows.push_back({"map size", fmt::format("{} x {} x {}", d.mapWidth, d.mapLength, d.mapDepth),
                    "(mapWidth x mapLength x mapDepth)"});
    rows.push_back({"resolution",
                    fmt::format("{} x {} x {}", FormatFloat(d.widthResolution), FormatFloat(d.lengthResolution),
                                FormatFloat(d.depthResolution)),
                    "(voxels per unit of map size, width x length x depth)"});
    rows.push_back(
        {"scale",
         fmt::format("{} x {} x {}", FormatFloat(d.widthScale), FormatFloat(d.lengthScale), FormatFloat(d.depthScale)),
         "(world units per unit of map size)"});
    rows.push_back({"voxels",
                    fmt::format("{} x {} x {} = {}", d.VoxelsWide(), d.VoxelsLong(), d.VoxelsDeep(),
                                count ? fmt::format("{}", *count) : "over 2^63"),
                    "(W x L x D: wide x long x deep)"});
    rows.push_back({"cell size",
                    fmt::format("{} x {} x {}", FormatFloat(d.CellWidth()), FormatFloat(d.CellLength()),
                                FormatFloat(d.CellDepth())),
                    "(world units, width x length x depth)"});
    const std::string uncounted = "not counted (the grid is too large)";
    rows.push_back({"play grid", count ? GridSummary(d.cubes, n) : uncounted, ArrayNote("cubes", d.cubes)});
    // Default for a file without <cubes>; the branches below replace it when the grid cannot be
    // counted or the array exists.
    std::string bedrock = "present (no <cubes>)";
    if (!count) {
        bedrock = "unknown (the grid is too large to index)";
    } else if (d.cubes) {
        // The bedrock's flag sits right after the voxels, at index n. For 8 voxels that is index
        // 8, which the row's note shows as entry 9, counting from 1.
        if (int64_t(d.cubes->size()) > n)
            bedrock = (*d.cubes)[size_t(n)] ? "present" : "dug";
        else
            bedrock = "no entry (built present)";
    }
    rows.push_back({"bedrock", bedrock,
                    count && d.cubes && int64_t(d.cubes->size()) > n ? fmt::format("(<cubes> entry {})", n + 1) : ""});
    rows.push_back(
        {"target grid", count ? GridSummary(d.targetState, n) : uncounted, ArrayNote("targetState", d.targetState)});
    const size_t piles = d.looseDirtObjectPositions ? d.looseDirtObjectPositions->size() : 0;
    rows.push_back({"loose dirt piles", fmt::format("{}", piles),
                    d.looseDirtObjectPositions ? "" : "(no <looseDirtObjectPositions>)"});
    for (size_t p = 0; p < piles; ++p) {
        const engine::Vector3& v = (*d.looseDirtObjectPositions)[p];
        // ColumnAt also returns nullopt when the cell sizes or positions are unusable, and those
        // piles are labelled as outside the grid too.
        const auto column = ColumnAt(d, v);
        rows.push_back({fmt::format("  pile {}", p + 1), Vec(v),
                        column ? fmt::format("(over column k={}, i={})", column->k, column->i) : "(outside the grid)"});
    }
    rows.push_back({"origin point", Vec(d.originPoint), "(world position of voxel k=0, j=0, i=0)"});
    rows.push_back({"environment",
                    d.levelEnvironmentPrefab && !d.levelEnvironmentPrefab->empty() ? *d.levelEnvironmentPrefab
                                                                                   : std::string("(none)"),
                    ""});
    PrintRows(out, rows);
    return kExitOk;
}

// Errors go to err, while warnings and the final OK line go to out. Warnings alone still exit with
// success unless strict is set, and then they are printed as warnings first and followed by one
// summarising error.
int Check(const std::filesystem::path& file, bool strict, std::ostream& out, std::ostream& err) {
    std::string readError;
    const auto data = TerrainFile::Read(file, readError);
    if (!data) {
        err << "error: " << readError << '\n';
        return kExitProblem;
    }
    const std::string name = file.string();
    int errors = 0, warnings = 0;
    for (const Finding& f : Validate(*data)) {
        if (f.error) {
            err << "error: " << name << ": " << f.message << '\n';
            ++errors;
        } else {
            out << "warning: " << name << ": " << f.message << '\n';
            ++warnings;
        }
    }
    // This return must stay ahead of the count below: Validate reports an error for each grid
    // whose count overflows, so past this point CheckedVoxelCount has a value and can be
    // dereferenced.
    if (errors > 0) return kExitProblem;
    if (strict && warnings > 0) {
        err << "error: " << name << ": " << Plural(warnings, "warning", "warnings")
            << ", and --strict makes them errors\n";
        return kExitProblem;
    }
    const int64_t n = *CheckedVoxelCount(*data);
    // GridFlags trims or fills the array to n flags first, so missing voxels count as present and
    // a dug bedrock is not included in the dug total.
    const Entries play = CountEntries(GridFlags(data->cubes, n), n);
    const Entries target = CountEntries(GridFlags(data->targetState, n), n);
    const size_t piles = data->looseDirtObjectPositions ? data->looseDirtObjectPositions->size() : 0;
    out << fmt::format("OK: {}: {} x {} x {} = {}, {} dug in the play grid, {} dug in the target, {}{}\n", name,
                       data->VoxelsWide(), data->VoxelsLong(), data->VoxelsDeep(), Plural(n, "voxel", "voxels"),
                       play.dug, target.dug, Plural(int64_t(piles), "loose dirt pile", "loose dirt piles"),
                       warnings ? fmt::format(" ({})", Plural(warnings, "warning", "warnings")) : "");
    return kExitOk;
}

// Reads the terrain completely and writes it back through TerrainFile, without running Validate: a
// file that parses is rewritten even if Check would complain about its contents.
int Resave(const std::filesystem::path& in, const std::filesystem::path& outFile, std::ostream& out,
           std::ostream& err) {
    std::string error;
    const auto data = TerrainFile::Read(in, error);
    // Returning here comes before the write is attempted, so an unreadable input leaves the output
    // path untouched, and the message says so.
    if (!data) {
        err << "error: " << error << "; " << outFile.string() << " not written\n";
        return kExitProblem;
    }
    if (!TerrainFile::Write(outFile, *data, error)) {
        err << "error: " << error << '\n';
        return kExitProblem;
    }
    out << "wrote " << outFile.string() << " in the game's layout\n";
    return kExitOk;
}

}  // namespace TerrainTool
