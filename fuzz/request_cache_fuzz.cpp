// The request cache's reader: whatever the cache file holds, taking requests off it ends,
// every non-blank line is either handed back or set aside (none is lost), and what reads back
// writes the same line again.
#include <fstream>

#include "engine/core/AtomicFile.h"
#include "fuzz/NetFuzzSupport.h"
#include "net/AWSRequestModel.h"
#include "net/AWSWrapper.h"

using Orvane::Net::AWSRequestModel;
using Orvane::Net::AWSWrapper;

namespace {

size_t NonBlankLines(std::string_view text) {
    size_t count = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        if (text.substr(start, end - start).find_first_not_of(" \t\r") != std::string_view::npos) ++count;
        start = end + 1;
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::Text(data, size);
    // One line on its own: a line that reads back is written the same way twice.
    if (auto request = AWSRequestModel::FromJsonLine(text)) {
        const std::string line = request->ToJsonLine();
        auto again = AWSRequestModel::FromJsonLine(line);
        if (!again) fuzz::Fail("a written line does not read back");
        if (again->ToJsonLine() != line) fuzz::Fail("a line changes when written again");
    }

    // The whole file through the client's cache.
    engine::Engine& engine = fuzz::NetEngine();
    AWSWrapper::isCache = true;
    AWSWrapper::CreateInstance();
    AWSWrapper* host = AWSWrapper::instance.Get();
    if (!host) fuzz::Fail("no client host");
    const std::filesystem::path cache = host->cacheFilePath;
    const std::filesystem::path rejected = host->RejectedCacheFilePath();
    std::error_code error;
    std::filesystem::remove(rejected, error);
    if (!engine::WriteFileAtomically(cache, text)) fuzz::Fail("cannot write the cache file");

    const size_t lines = NonBlankLines(text);
    size_t handedBack = 0;
    for (size_t round = 0; round <= lines; ++round) {
        if (!host->DecacheRequest()) break;
        ++handedBack;
    }
    const auto rest = engine::ReadTextFile(cache);
    if (!rest || NonBlankLines(*rest) != 0) fuzz::Fail("taking requests off the cache did not end");
    const auto aside = engine::ReadTextFile(rejected);
    const size_t setAside = aside ? NonBlankLines(*aside) : 0;
    if (handedBack + setAside != lines) fuzz::Fail("a cached line was lost");

    AWSWrapper::isCache = false;
    fuzz::ClearScene(engine);
    return 0;
}
