// The mesh file reader: any text is refused with a reason or read into a mesh whose indices
// all point at its vertices.
#include <string>

#include "engine/render/MeshAsset.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (fuzz::QuietLog(), true);
    (void)quiet;
    std::string error;
    const auto mesh = engine::ParseMeshFile(fuzz::Text(data, size), error);
    if (!mesh && error.empty()) fuzz::Fail("a refused mesh file without a reason");
    if (mesh && !mesh->IsValid()) fuzz::Fail("a mesh read with indices past its vertices");
    if (mesh && mesh->normals().size() != mesh->vertices().size()) fuzz::Fail("normals not one per vertex");
    return 0;
}
