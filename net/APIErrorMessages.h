#pragma once
// Texts of the platform service's result codes.

#include <map>
#include <string>

namespace Orvane::Net {

class APIErrorMessages {
public:
    APIErrorMessages() = delete;

    static inline bool initialized = false;
    static inline std::map<int, std::string> errorCodeDict;

    static void Init();
    static void UnInit();
    // The code's message, or "Unknown Error Code".
    static std::string GetErrorMessage(int code);
};

}  // namespace Orvane::Net
