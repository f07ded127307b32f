/*
 * Loads libcurl at run time and hands out a table of its functions. Curl() runs Load() once; Load
 * opens the library, fills the table through Resolve and starts libcurl before the table's address
 * is returned. A failure at one of these steps leaves the shared pointer null for the rest of the
 * process, so callers must test it before use.
 */
#include "engine/platform/http/CurlLibrary.h"

#include <dlfcn.h>

#include <mutex>

#include "engine/core/Log.h"

namespace engine::http_detail {

namespace {

// libcurl's soname: its ABI has been version 4 since 2006.
constexpr const char* kLibrary = "libcurl.so.4";

// Function is deduced from the table's field, so the cast always yields the type declared in
// curl's own header.
template <class Function>
bool Resolve(void* library, const char* name, Function& out) {
    out = reinterpret_cast<Function>(dlsym(library, name));
    if (!out) Log::Error("HTTP: {} has no {}; every request will fail", kLibrary, name);
    return out != nullptr;
}

const CurlApi* Load() {
    // RTLD_NOW makes unresolved symbols fail here rather than in the middle of a request;
    // RTLD_LOCAL keeps curl's symbols from being used to resolve those of libraries loaded later.
    void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        Log::Error("HTTP: {} could not be loaded ({}); every request will fail", kLibrary,
                   why ? why : "no reason given");
        return nullptr;
    }
    static CurlApi api;
    // The chain stops at the first missing function, so one error is logged rather than one per
    // name.
    const bool complete = Resolve(library, "curl_global_init", api.global_init) &&
                          Resolve(library, "curl_easy_init", api.easy_init) &&
                          Resolve(library, "curl_easy_setopt", api.easy_setopt) &&
                          Resolve(library, "curl_easy_getinfo", api.easy_getinfo) &&
                          Resolve(library, "curl_easy_cleanup", api.easy_cleanup) &&
                          Resolve(library, "curl_easy_strerror", api.easy_strerror) &&
                          Resolve(library, "curl_multi_init", api.multi_init) &&
                          Resolve(library, "curl_multi_add_handle", api.multi_add_handle) &&
                          Resolve(library, "curl_multi_remove_handle", api.multi_remove_handle) &&
                          Resolve(library, "curl_multi_perform", api.multi_perform) &&
                          Resolve(library, "curl_multi_info_read", api.multi_info_read) &&
                          Resolve(library, "curl_multi_cleanup", api.multi_cleanup) &&
                          Resolve(library, "curl_multi_strerror", api.multi_strerror) &&
                          Resolve(library, "curl_slist_append", api.slist_append) &&
                          Resolve(library, "curl_slist_free_all", api.slist_free_all);
    if (!complete) return nullptr;  // the library stays open: unloading it buys nothing
    // Global start-up must come before other curl use; running inside call_once also keeps two
    // threads from starting it together.
    if (const CURLcode result = api.global_init(CURL_GLOBAL_DEFAULT); result != CURLE_OK) {
        Log::Error("HTTP: libcurl did not start: {}", api.easy_strerror(result));
        return nullptr;
    }
    return &api;
}

}  // namespace

const CurlApi* Curl() {
    static std::once_flag once;
    static const CurlApi* api = nullptr;
    // Threads arriving during the first load wait for it to finish. A null result is kept as well,
    // so a failed load is not tried again.
    std::call_once(once, [] { api = Load(); });
    return api;
}

}  // namespace engine::http_detail
