#pragma once
// libcurl, opened when the first request starts rather than with the program: a run that sends
// nothing (a headless bot game offline, most tests) does not load it and the two dozen libraries
// it pulls in, which is a good part of the program's start-up.

#include <curl/curl.h>

namespace engine::http_detail {

// The libcurl functions the HTTP client calls.
struct CurlApi {
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_multi_strerror) multi_strerror = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
};

// libcurl, loaded and started on the first call (from any thread); null, with the reason logged
// once, when it cannot be loaded or started.
const CurlApi* Curl();

}  // namespace engine::http_detail
