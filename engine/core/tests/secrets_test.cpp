/*
 * Checks that secret values are replaced in text bound for output while everything around them
 * stays byte for byte. A table of input and expected pairs drives one parameterized test; separate
 * tests cover keys registered at run time and the shortening of single tokens.
 */
#include "engine/core/Secrets.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace engine {
namespace {

struct MaskCase {
    const char* input;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup and shows the input text as the parameter,
// instead of a dump of the struct's bytes.
void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.input; }

class MaskSecretsTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskSecretsTest, MasksValuesAndKeepsTheRest) { EXPECT_EQ(MaskSecrets(GetParam().input), GetParam().expected); }

// Escapes decide where a value ends: in x\\\"y the first two backslashes are an escaped backslash
// and the third escapes the quote, so y is still part of the secret. An unquoted number becomes
// bare asterisks without added quotes, and a Bearer scheme word is kept.
INSTANTIATE_TEST_SUITE_P(
    Styles, MaskSecretsTest,
    ::testing::Values(
        // JSON, with and without spaces, several keys, escaped quotes and backslashes in values
        MaskCase{R"({"user":"bob","password":"hunter2"})", R"({"user":"bob","password":"***"})"},
        MaskCase{R"({ "accessToken" : "abc.def", "n": 1 })", R"({ "accessToken" : "***", "n": 1 })"},
        MaskCase{R"({"password":"a\"b\\","refreshToken":"r1"})", R"({"password":"***","refreshToken":"***"})"},
        MaskCase{R"({"password":"x\\\"y"})", R"({"password":"***"})"},
        MaskCase{R"({"password":12345,"ok":true})", R"({"password":***,"ok":true})"},
        // JSON logged inside a JSON string
        MaskCase{R"(body="{\"password\":\"hun\\\"ter\",\"user\":\"bob\"}")",
                 R"(body="{\"password\":\"***\",\"user\":\"bob\"}")"},
        // query strings, forms, headers, prose
        MaskCase{"password=abc&x=1", "password=***&x=1"},
        MaskCase{"GET /login?user=bob&password=p%40ss HTTP/1.1", "GET /login?user=bob&password=*** HTTP/1.1"},
        MaskCase{"accessToken: abc123\r\nHost: x", "accessToken: ***\r\nHost: x"},
        MaskCase{"AccessToken: Bearer abc.def ok", "AccessToken: Bearer *** ok"},
        MaskCase{"password = 'open sesame' done", "password = '***' done"},
        MaskCase{"refreshToken=r&accessToken=a", "refreshToken=***&accessToken=***"},
        // values that must stay: not a whole key, no value, empty, null, unterminated at the end
        MaskCase{"oldpassword=abc password_hint=x", "oldpassword=abc password_hint=x"},
        MaskCase{"wrong password for bob", "wrong password for bob"},
        MaskCase{R"({"field":"password","value":"x"})", R"({"field":"password","value":"x"})"},
        MaskCase{R"(password=&x=1 {"accessToken":null})", R"(password=&x=1 {"accessToken":null})"},
        MaskCase{R"({"password":"never closed)", R"({"password":"***)"}, MaskCase{"", ""},
        MaskCase{"password", "password"},
        // bytes outside ASCII pass through untouched
        MaskCase{"caf\xC3\xA9 password=\xC3\xA9t\xC3\xA9 fin", "caf\xC3\xA9 password=*** fin"}));

TEST(MaskSecrets, RegisteredKeysAreMaskedToo) {
    // Has to run before the registration below, because a registered key affects later calls.
    EXPECT_EQ(MaskSecrets("sessionSecret=s3"), "sessionSecret=s3");
    RegisterSecretKey("sessionSecret");
    // An empty key must not make unrelated text match.
    RegisterSecretKey("");
    // The second key is all lower case, so registered keys match regardless of case.
    EXPECT_EQ(MaskSecrets(R"(sessionSecret=s3 {"sessionsecret":"s4"})"),
              R"(sessionSecret=*** {"sessionsecret":"***"})");
}

TEST(MaskToken, ShowsOnlyAPrefixOfLongTokens) {
    // Four characters are kept, followed by the UTF-8 bytes of an ellipsis.
    EXPECT_EQ(MaskToken("eyJhbGciOiJIUzI1NiJ9.payload"), "eyJh\xE2\x80\xA6");
    // A prefix of a five-character token would reveal most of it, so it is masked whole.
    EXPECT_EQ(MaskToken("short"), "***");
    EXPECT_EQ(MaskToken(""), "***");
}

}  // namespace
}  // namespace engine
