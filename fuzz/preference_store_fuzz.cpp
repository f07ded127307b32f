// The preference store's reader: any file content either loads or is moved aside; what loads
// (plus one change) saves and reads back with the same values.
#include <fstream>

#include "engine/platform/PreferenceStore.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (fuzz::QuietLog(), true);
    (void)quiet;
    const std::filesystem::path folder = fuzz::ScratchFolder() / "prefs";
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "prefs.json";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));

    engine::PreferenceStore store(file);
    const bool movedAside = !std::filesystem::exists(file) && std::filesystem::exists(folder / "prefs.json.corrupt");
    const bool kept = std::filesystem::exists(file);
    if (!movedAside && !kept) fuzz::Fail("the file was neither loaded nor moved aside");
    const int number = store.GetInt("number", -7);
    const float amount = store.GetFloat("amount", 0.5f);
    const std::string text = store.GetString("text", "none");
    store.SetString("written", "by the fuzzer \"\\\n");
    if (!store.Save()) fuzz::Fail("a save failed");

    engine::PreferenceStore back(file);
    if (back.GetInt("number", -7) != number) fuzz::Fail("an int changed across a save");
    const float again = back.GetFloat("amount", 0.5f);
    if (!(again == amount || (again != again && amount != amount))) fuzz::Fail("a float changed across a save");
    if (back.GetString("text", "none") != text) {
        // Invalid UTF-8 is replaced when written; anything else must come back as it was.
        bool valid = true;
        for (unsigned char c : text) valid = valid && c < 0x80;
        if (valid) fuzz::Fail("a string changed across a save");
    }
    if (back.GetString("written") != "by the fuzzer \"\\\n") fuzz::Fail("a new string did not read back");
    return 0;
}
