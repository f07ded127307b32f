// The level terrain file reader: any bytes either give a clear error or a record that the
// writer turns into a file reading back to the same bytes; check's validation never fails. A
// text the direct scan takes reads to the same record as a document.
#include "fuzz/FuzzSupport.h"
#include "terrain/TerrainFile.h"
#include "tools/terrain/TerrainTool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const std::string_view text = fuzz::Text(data, size);
    if (const auto scanned = TerrainFile::ScanWriterLayout(text)) {
        const auto document = TerrainFile::ParseDocument(text, error);
        if (!document) fuzz::Fail("the scan took a text the document reader refuses");
        if (TerrainFile::Serialize(*scanned) != TerrainFile::Serialize(*document))
            fuzz::Fail("the scan and the document reader read different records");
    }
    const auto parsed = TerrainFile::Parse(text, error);
    if (!parsed) {
        if (error.empty()) fuzz::Fail("a refused file without a reason");
        return 0;
    }
    (void)TerrainTool::Validate(*parsed);
    (void)TerrainTool::CheckedVoxelCount(*parsed);
    if (parsed->levelEnvironmentPrefab && TerrainFile::ForbiddenCharacter(*parsed->levelEnvironmentPrefab))
        fuzz::Fail("a character XML forbids was read");
    const std::string written = TerrainFile::Serialize(*parsed);
    const auto again = TerrainFile::Parse(written, error);
    if (!again) fuzz::Fail("the writer's output does not read back");
    if (TerrainFile::Serialize(*again) != written) fuzz::Fail("a resave is not byte for byte the same");
    return 0;
}
