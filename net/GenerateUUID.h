#pragma once
// The installation's random identifier, made once on the first start and kept in the preference
// store under "uuid" ("firstInstall" marks that the first start has happened).

#include <string>

namespace Orvane::Net {

class GenerateUUID {
public:
    static inline std::string uuid;  // the identifier made in this run, if one was made

    // On the first start: stores "firstInstall" = 1 and a new identifier under "uuid".
    static void Init();
    // The stored identifier, "" when there is none.
    static std::string GetUUID();
    // A random (version 4) UUID in its 36-character lower-case text form.
    static std::string MakeRandomUUID();
};

}  // namespace Orvane::Net
