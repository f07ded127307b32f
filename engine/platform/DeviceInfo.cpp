/*
 * Derives the player's language from the locale environment variables and answers which screen
 * orientations autorotation may use. FromEnvironment picks a locale, reduces it to a language code
 * and looks up the English name for that code. Nothing is cached, so each call reads the
 * environment again.
 */
#include "engine/platform/DeviceInfo.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

namespace engine {
namespace {

// Unset and empty variables look the same to callers. The view points into the environment itself,
// so it must not be kept across a change to that variable.
std::string_view Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

// Codes are matched exactly, so they must be lower case here. Several codes may share a name, as
// nb, nn and no do, which means a name cannot be turned back into its code.
constexpr std::array<std::pair<std::string_view, std::string_view>, 43> kLanguageNames{{
    {"af", "Afrikaans"},     {"ar", "Arabic"},        {"be", "Belarusian"}, {"bg", "Bulgarian"},  {"ca", "Catalan"},
    {"cs", "Czech"},         {"da", "Danish"},        {"de", "German"},     {"el", "Greek"},      {"en", "English"},
    {"es", "Spanish"},       {"et", "Estonian"},      {"eu", "Basque"},     {"fi", "Finnish"},    {"fo", "Faroese"},
    {"fr", "French"},        {"he", "Hebrew"},        {"hu", "Hungarian"},  {"id", "Indonesian"}, {"is", "Icelandic"},
    {"it", "Italian"},       {"ja", "Japanese"},      {"ko", "Korean"},     {"lt", "Lithuanian"}, {"lv", "Latvian"},
    {"nb", "Norwegian"},     {"nl", "Dutch"},         {"nn", "Norwegian"},  {"no", "Norwegian"},  {"pl", "Polish"},
    {"pt", "Portuguese"},    {"ro", "Romanian"},      {"ru", "Russian"},    {"sk", "Slovak"},     {"sl", "Slovenian"},
    {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"}, {"sv", "Swedish"},    {"th", "Thai"},       {"tr", "Turkish"},
    {"uk", "Ukrainian"},     {"vi", "Vietnamese"},    {"zh", "Chinese"},
}};

// "es_ES.UTF-8@euro" -> "es"
std::string_view LanguagePart(std::string_view locale) { return locale.substr(0, locale.find_first_of("_.@-")); }

// The encoding is cut off first, so "C.UTF-8" counts too. The match is case-sensitive and has to
// see the locale before it is lower-cased. An empty locale is not the C locale.
bool IsCLocale(std::string_view locale) {
    const std::string_view language = LanguagePart(locale);
    return language == "C" || language == "POSIX";
}

}  // namespace

bool ScreenSettings::AllowsAutorotationTo(ScreenOrientation target) const {
    switch (target) {
        case ScreenOrientation::Portrait:
            return autorotateToPortrait;
        case ScreenOrientation::PortraitUpsideDown:
            return autorotateToPortraitUpsideDown;
        case ScreenOrientation::LandscapeLeft:
            return autorotateToLandscapeLeft;
        case ScreenOrientation::LandscapeRight:
            return autorotateToLandscapeRight;
        // AutoRotation is a mode, not a position the screen can turn to.
        case ScreenOrientation::AutoRotation:
            return false;
    }
    return false;
}

// "pt_BR.UTF-8" gives "pt", the C locale gives "en", and an empty locale gives an empty code.
std::string LanguageCodeFromLocale(std::string_view locale) {
    if (IsCLocale(locale)) return "en";
    std::string code(LanguagePart(locale));
    // Only ASCII letters are changed, so the result does not depend on the process's own locale,
    // as std::tolower would.
    std::transform(code.begin(), code.end(), code.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return code;
}

// The first non-empty variable wins, in the order LC_ALL, LC_MESSAGES, LANG.
std::string SystemLanguageCode() {
    std::string_view locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = Env(name);
        if (!locale.empty()) break;
    }
    // LANGUAGE is a priority list like "fr:de"; gettext ignores it under the C locale.
    if (!IsCLocale(locale)) {
        // Only the first entry counts: with LANG=de_DE and LANGUAGE=fr:de the result is "fr". If
        // that entry is empty, the locale found above decides.
        const std::string_view languages = Env("LANGUAGE");
        const std::string_view first = languages.substr(0, languages.find(':'));
        if (!first.empty()) return LanguageCodeFromLocale(first);
    }
    return LanguageCodeFromLocale(locale);
}

// A code missing from the table is returned as its own name, so only an empty code yields
// "Unknown".
std::string LanguageName(std::string_view code) {
    if (code.empty()) return "Unknown";
    for (const auto& [known, name] : kLanguageNames) {
        if (known == code) return std::string(name);
    }
    return std::string(code);
}

DeviceInfo DeviceInfo::FromEnvironment() {
    DeviceInfo info;
    info.languageCode = SystemLanguageCode();
    info.language = LanguageName(info.languageCode);
    return info;
}

}  // namespace engine
