#pragma once
// Two strings: the name and the value of a data event's member.

#include <string>

namespace Orvane::Kestrava {

struct Pair {
    std::string One;
    std::string Two;
};

}  // namespace Orvane::Kestrava
