// tessvale-terrain: reads the command line and runs one command of TerrainTool.h.
#include <CLI/CLI.hpp>

#include <iostream>
#include <string>

#include "engine/core/Log.h"
#include "tools/terrain/TerrainTool.h"

namespace {

// Turns the words of the command line into one call of a TerrainTool command and passes its result
// on as the exit code. The string constants are help text, which Footer joins with the exit
// statuses for each subcommand. main registers the subcommands with options bound to its local
// variables, rejects an unknown first word itself, then lets CLI11 parse. Parsing fills the
// variables and marks the chosen subcommand, so the dispatch at the end has to come after it.
constexpr const char* kExitStatus =
    "Exit status: 0 when all went well, 1 when a file is unreadable, unusable or could not be\n"
    "written (said on stderr, lines starting \"error:\"), 2 for a wrong command line.";

// The limits are written out as text, so they must be changed by hand together with kMinCellSize,
// kMaxCellSize, kMaxPlayableVoxels and kMaxPlayablePiles. The command line test searches the help
// for "missing entries are built present", so that phrase has to stay on one line.
constexpr const char* kCheckRules =
    "Errors (stderr, exit 1), the file is unusable:\n"
    "  - it cannot be read or is not a terrain file (the game's reader says why), including\n"
    "    what XML 1.0 does not allow: two root elements, characters such as &#1; or &#xFFFE;,\n"
    "    bytes that are not UTF-8; files over 64 MB are not read;\n"
    "  - mapWidth, mapLength or mapDepth below 1; a resolution or scale that is not a finite\n"
    "    number above 0; size x resolution giving no voxel on an axis;\n"
    "  - a voxel size (scale / resolution) outside 0.001 to 1000 world units;\n"
    "  - more than 262144 voxels (64 x 64 x 64) or 1000 loose dirt piles: more than the game\n"
    "    plays in reasonable time and memory (above 1048576 voxels it refuses to build them);\n"
    "  - a NaN or infinite originPoint or loose dirt pile position.\n"
    "Warnings (stdout, exit 0), what the game logs and works around when it builds the level:\n"
    "  - <cubes> absent or not voxels + 1 entries long (the last entry is the bedrock), or\n"
    "    <targetState> absent or not one entry per voxel: missing entries are built present,\n"
    "    extra ones are ignored;\n"
    "  - size x resolution not a whole number (the game truncates it);\n"
    "  - no levelEnvironmentPrefab (the game places no scenery).\n"
    "--strict makes warnings fail the check too (exit 1).";

// The command line test looks for "byte for byte" in this text.
constexpr const char* kResaveNotes =
    "OUT is in the layout the game saves: UTF-8 with byte-order mark, LF line ends, two-space\n"
    "indentation, fields in order, floats in their shortest form. A file already in that layout\n"
    "comes out byte for byte the same. Unknown elements are dropped; nothing else is checked\n"
    "(use 'check'). OUT is replaced atomically; when IN cannot be read, OUT is not touched.";

// The figures 256, 64 and 8192 repeat what LayoutFor and kMaxPictureSide use and must follow them.
// The command line test looks for "world +x" here.
constexpr const char* kRenderNotes =
    "The picture: the play grid on the left, the target grid on the right, a light gap\n"
    "between. Each grid is seen from above: world +x (the length, index i) to the right,\n"
    "world +z (the width, index k) up, so voxel row k = 0 is the bottom edge and i = 0 the\n"
    "left edge. A column is shaded by how many of its depth voxels are present: dark brown\n"
    "(all dug, a hole) to dirt brown (all present); entries missing from the file count as\n"
    "present, as the game builds them. Loose dirt piles over the play grid are green squares\n"
    "(world positions, placed with originPoint and the voxel sizes). Pixels per voxel: enough\n"
    "for a picture at least 256 wide, at most 64; refused above 8192 pixels on a side.\n"
    "A file 'check' finds errors in is not drawn; the errors are printed.\n"
    "The PNG is written under a temporary name and renamed, so OUT.png is never half written.";

// A command's help text below its options: its notes, then the exit statuses.
std::string Footer(const char* notes) {
    // The leading newline sets the footer off from the options. When there are no notes, the blank
    // line after them is left out too.
    return std::string("\n") + (*notes ? std::string(notes) + "\n\n" : "") + kExitStatus;
}

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetLevel(engine::LogLevel::Off);  // every failure is reported on stderr by the command

    CLI::App app{"tessvale-terrain: look at, check, resave and draw Tessvale level terrain files (.xml).",
                 "tessvale-terrain"};
    // Exactly one subcommand: parsing fails with none, so the dispatch below can count on a choice
    // having been made.
    app.require_subcommand(1);
    // Prints the help along with the error, where CLI11's default would only point to --help.
    app.failure_message(CLI::FailureMessage::help);

    // CLI11 keeps references to these and writes to them during parse, so they must live until
    // then. Sharing `file` between info, check and render works because a run has only one
    // command.
    std::string file, input, output;
    bool strict = false;

    CLI::App* info = app.add_subcommand(
        "info", "Describe the file: sizes, voxel counts, both grids' dug voxels, bedrock, piles, origin, scenery");
    info->add_option("FILE", file, "Terrain file")->required();
    info->footer(Footer(""));

    CLI::App* check = app.add_subcommand("check", "Validate the file: OK, warnings, or errors naming the problem");
    check->add_option("FILE", file, "Terrain file")->required();
    check->add_flag("--strict", strict, "Fail (exit 1) on warnings too");
    check->footer(Footer(kCheckRules));

    CLI::App* resave =
        app.add_subcommand("resave", "Read IN and write it to OUT in the game's layout, as the game saves");
    resave->add_option("IN", input, "Terrain file to read")->required();
    resave->add_option("OUT", output, "Terrain file to write (replaced atomically; may be IN)")->required();
    resave->footer(Footer(kResaveNotes));

    CLI::App* render = app.add_subcommand("render", "Draw the play and target grids seen from above as a PNG");
    render->add_option("FILE", file, "Terrain file")->required();
    // The type name changes only what the help shows; the path's ending is not checked.
    render->add_option("OUT", output, "PNG file to write")->required()->type_name("OUT.png");
    render->footer(Footer(kRenderNotes));
    app.footer(Footer("Run 'tessvale-terrain COMMAND --help' for a command's details."));

    // CLI11 would only say that a command is required: name the word it did not know.
    const auto known = [&](const std::string& word) {
        // A new subcommand must be added to this list as well, or its name is turned away as
        // unknown before CLI11 sees it.
        for (const CLI::App* command : {info, check, resave, render})
            if (command->check_name(word)) return true;
        return false;
    };
    // Options such as --help, and a line with no words at all, go on to CLI11, which answers them
    // itself.
    if (argc > 1 && argv[1][0] != '-' && !known(argv[1])) {
        std::cerr << "error: unknown command '" << argv[1] << "'\n" << app.help();
        return TerrainTool::kExitUsage;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11 also throws for --help, and exit then prints the help and returns 0. Its various
        // non-zero codes for real mistakes are all turned into kExitUsage, the one the help
        // promises.
        return app.exit(error) == 0 ? TerrainTool::kExitOk : TerrainTool::kExitUsage;
    }
    // The star matters: a CLI::App converts to true when it was parsed, whereas the pointer itself
    // is never null and would select info every time.
    if (*info) return TerrainTool::Info(file, std::cout, std::cerr);
    if (*check) return TerrainTool::Check(file, strict, std::cout, std::cerr);
    if (*resave) return TerrainTool::Resave(input, output, std::cout, std::cerr);
    if (*render) return TerrainTool::Render(file, output, std::cout, std::cerr);
    return TerrainTool::kExitUsage;  // not reached: one command is required
}
