#pragma once
// The sign-in kept across runs: the tokens "accessToken" and "refreshToken" live in the
// device's credential store, never in the preference store. A value found under the same key
// in the preference store (left by an older build) is moved to the credential store and erased.

#include <string>
#include <string_view>

namespace Orvane::Kestrava::StoredSignIn {

// The stored value, "" when there is none.
std::string ReadToken(std::string_view key);
// Stores the value; "" erases it.
void WriteToken(std::string_view key, std::string_view value);

}  // namespace Orvane::Kestrava::StoredSignIn
