/*
 * Wraps libsodium for passwords, tokens and comparisons. Hash and Verify each hold a slot of one
 * shared gate while they work, which bounds the memory in use; the random and token functions need
 * no gate and keep no state. InitCrypto has to succeed before the rest is used.
 */
#include "platform/core/Crypto.h"

#include <sodium.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace devplatform {

// sodium_init gives 1 when it has already run, so a repeated call also counts as success.
bool InitCrypto() { return sodium_init() >= 0; }

// A counting semaphore: Argon2 allocates memLimit per hash, so only so many run at once.
class PasswordHasher::Gate {
public:
    explicit Gate(unsigned slots) : free_(slots) {}

    // Holds one slot for its lifetime.
    class Slot {
    public:
        explicit Slot(Gate& gate) : gate_(gate) {
            std::unique_lock lock(gate_.mutex_);
            // The condition is checked again after every wake-up, so a spurious one takes no slot.
            gate_.cv_.wait(lock, [&] { return gate_.free_ > 0; });
            --gate_.free_;
        }
        ~Slot() {
            {
                std::lock_guard lock(gate_.mutex_);
                ++gate_.free_;
            }
            // Notified after the lock is released, so the woken thread does not run straight into
            // it. One slot came free, so one waiter is enough.
            gate_.cv_.notify_one();
        }
        // A copy would give the same slot back twice.
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;

    private:
        Gate& gate_;
    };

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    unsigned free_;
};

// hardware_concurrency may return 0 when it does not know; the clamp makes that 1, and 16
// processors become 4.
PasswordHasher::PasswordHasher(PasswordCost cost, unsigned concurrency)
    : cost_(cost),
      concurrency_(concurrency ? concurrency : std::clamp(std::thread::hardware_concurrency(), 1u, 4u)),
      gate_(std::make_shared<Gate>(concurrency_)) {}

std::string PasswordHasher::Hash(std::string_view password) const {
    char out[crypto_pwhash_STRBYTES];
    // The slot is also given back when the hashing below throws.
    Gate::Slot slot(*gate_);
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), cost_.opsLimit, cost_.memLimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return out;
}

bool PasswordHasher::Verify(const std::string& encodedHash, std::string_view password) const {
    Gate::Slot slot(*gate_);
    return crypto_pwhash_str_verify(encodedHash.c_str(), password.data(), password.size()) == 0;
}

std::string RandomHex(std::size_t bytes) {
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    // One character more than the digits, for the terminating null that sodium_bin2hex writes;
    // pop_back drops it. 32 bytes give 64 characters.
    std::string hex(bytes * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
    hex.pop_back();
    sodium_memzero(raw.data(), raw.size());
    return hex;
}

std::string NewToken() { return RandomHex(32); }

std::string TokenHash(std::string_view token) {
    unsigned char hash[32];
    // No key and no salt, so the same token always gives the same hash and can be found by it.
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr,
                       0);
    char hex[sizeof hash * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
    return hex;
}

std::string NewPassword() {
    static constexpr char kAlphabet[] = "abcdefghjkmnpqrstuvwxyz23456789";  // no 0/o, 1/l/i
    std::string password;
    for (int group = 0; group < 4; ++group) {
        if (group) password += '-';
        // sizeof counts the closing null, hence the minus one: 31 characters to draw from, without
        // modulo bias. The result has 16 of them and 3 hyphens.
        for (int i = 0; i < 4; ++i) password += kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)];
    }
    return password;
}

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    // sodium_memcmp takes a single length, so unequal sizes must end here.
    if (a.size() != b.size()) return false;
    return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace devplatform
