#pragma once
// Password hashing (Argon2id through libsodium's crypto_pwhash) and random tokens. Tokens are
// 32 random bytes in hex; the store only ever sees their BLAKE2b hash, so a copy of the
// database gives nobody a working token.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace devplatform {

// Starts libsodium; false when it cannot (no source of randomness).
bool InitCrypto();

// Argon2id cost. The defaults are libsodium's "interactive" limits (2 passes, 64 MiB), meant
// for sign-ins; tests lower them to stay fast.
struct PasswordCost {
    std::uint64_t opsLimit = 2;
    std::size_t memLimit = std::size_t(64) << 20;
};

class PasswordHasher {
public:
    // `concurrency` bounds the hashes computed at once, and so the memory they take
    // (memLimit each); 0 = one per processor, at most 4.
    explicit PasswordHasher(PasswordCost cost = {}, unsigned concurrency = 0);

    // An encoded Argon2id string (with its salt and cost); throws std::runtime_error when out of memory.
    std::string Hash(std::string_view password) const;
    // True when the password matches the encoded hash (constant time).
    bool Verify(const std::string& encodedHash, std::string_view password) const;

    const PasswordCost& cost() const { return cost_; }

private:
    class Gate;
    PasswordCost cost_;
    unsigned concurrency_;
    std::shared_ptr<Gate> gate_;
};

// `bytes` random bytes as lower-case hex.
std::string RandomHex(std::size_t bytes);
// A new access, refresh or reset token.
std::string NewToken();
// What the store keeps of a token: hex of its 32-byte BLAKE2b hash.
std::string TokenHash(std::string_view token);
// A password for generated accounts: four groups of four letters and digits without look-alikes.
std::string NewPassword();
// Compares two strings in time independent of where they differ.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

}  // namespace devplatform
