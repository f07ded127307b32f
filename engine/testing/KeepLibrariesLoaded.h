#pragma once
// In test processes (and sanitizer builds of the game) dlclose keeps libraries mapped: the GL
// driver is loaded with dlopen and unloaded at exit, before LeakSanitizer reports, so its
// frames would show as "<unknown module>" and no suppression could name the driver. With the
// library still mapped, the suppression file names the driver alone, and a leak in our code
// still fails the run.
namespace engine::testing {
// Referencing it links the dlclose replacement in.
void KeepLibrariesLoaded();
}  // namespace engine::testing
