#pragma once

namespace Orvane::Kestrava {

// The overlay's languages; the value is also the position of a translation in a table entry.
enum class Language { ENGLISH = 0, SPANISH = 1 };

}  // namespace Orvane::Kestrava
