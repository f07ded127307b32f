/*
 * Checks how a language code is taken from locale text and environment variables, and how that
 * code becomes a display name. Two table tests call the lookups directly, and two more put
 * variables in place through ScopedEnv guards before asking for the result. The guards must stay
 * alive until the call returns, because the code under test reads the process environment.
 */
#include "engine/platform/DeviceInfo.h"
#include "engine/testing/ScopedEnv.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace engine {
namespace {

using engine::testing::ScopedEnv;

TEST(DeviceInfo, LanguageNames) {
    // A code without a known name comes back unchanged, as "xx" and "fil" do.
    const std::pair<const char*, const char*> table[] = {
        {"en", "English"},   {"es", "Spanish"},  {"de", "German"}, {"pt", "Portuguese"}, {"zh", "Chinese"},
        {"nb", "Norwegian"}, {"ja", "Japanese"}, {"xx", "xx"},     {"fil", "fil"},       {"", "Unknown"},
    };
    for (const auto& [code, name] : table) EXPECT_EQ(LanguageName(code), name) << code;
}

TEST(DeviceInfo, LanguageCodeFromLocaleNames) {
    // The code is what stands before '_', '-', '.' or '@', in lower case. The C and POSIX locales
    // count as English.
    const std::pair<const char*, const char*> table[] = {
        {"es_ES.UTF-8", "es"}, {"pt_BR", "pt"},   {"de-AT", "de"}, {"FR", "fr"}, {"sr@latin", "sr"},
        {"C", "en"},           {"C.UTF-8", "en"}, {"POSIX", "en"}, {"", ""},
    };
    for (const auto& [locale, code] : table) EXPECT_EQ(LanguageCodeFromLocale(locale), code) << locale;
}

struct EnvCase {
    // nullopt leaves the variable unset.
    std::optional<std::string> language, lcAll, lcMessages, lang;
    const char* expected;
};

TEST(DeviceInfo, SystemLanguageFollowsGettextOrder) {
    const EnvCase cases[] = {
        {"fr:de", "es_ES.UTF-8", "it_IT", "ru_RU", "fr"},
        {std::nullopt, "es_ES.UTF-8", "it_IT", "ru_RU", "es"},
        {"", "", "it_IT.UTF-8", "ru_RU", "it"},
        {std::nullopt, std::nullopt, std::nullopt, "ja_JP.UTF-8", "ja"},
        {"fr", "C", std::nullopt, std::nullopt, "en"},  // LANGUAGE does not apply under C
        {"fr", std::nullopt, std::nullopt, std::nullopt, "fr"},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, ""},
    };
    for (const EnvCase& c : cases) {
        // All four variables are pinned for each case, so the shell's own values cannot decide a
        // result.
        ScopedEnv language("LANGUAGE", c.language);
        ScopedEnv lcAll("LC_ALL", c.lcAll);
        ScopedEnv lcMessages("LC_MESSAGES", c.lcMessages);
        ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(SystemLanguageCode(), c.expected)
            << c.language.value_or("-") << " " << c.lcAll.value_or("-") << " " << c.lang.value_or("-");
    }
}

TEST(DeviceInfo, FromEnvironment) {
    ScopedEnv language("LANGUAGE", std::nullopt);
    // LC_ALL outranks LC_MESSAGES and LANG, so those two need no pinning here; LANGUAGE would win
    // over it and is cleared.
    ScopedEnv lcAll("LC_ALL", "es_MX.UTF-8");
    const DeviceInfo info = DeviceInfo::FromEnvironment();
    EXPECT_EQ(info.languageCode, "es");
    EXPECT_EQ(info.language, "Spanish");
    EXPECT_TRUE(info.screen.AllowsAutorotationTo(ScreenOrientation::LandscapeLeft));
    EXPECT_FALSE(info.screen.AllowsAutorotationTo(ScreenOrientation::Portrait));
}

}  // namespace
}  // namespace engine
