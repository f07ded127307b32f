#pragma once

#include <string>
#include <string_view>

namespace engine {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

// Screen state. The window sets the size once it exists; until then the defaults stand.
struct ScreenSettings {
    int width = 1280;
    int height = 720;
    ScreenOrientation orientation = ScreenOrientation::AutoRotation;
    // Which orientations AutoRotation may pick.
    bool autorotateToPortrait = false;
    bool autorotateToPortraitUpsideDown = false;
    bool autorotateToLandscapeLeft = true;
    bool autorotateToLandscapeRight = true;

    bool AllowsAutorotationTo(ScreenOrientation target) const;
};

struct QualitySettings {
    float shadowDistance = 40.0f;  // metres from the camera beyond which nothing casts shadows
    bool shadows = true;           // off: nothing casts shadows, whatever the distance
    float resolutionScale = 1.0f;  // the cameras drawing to the window draw this share of its pixels a side
    int frameCap = -1;             // a window's frames a second at most: -1 the display's rate, 0 none
};

// Plain device state the rest of the engine reads.
struct DeviceInfo {
    std::string languageCode;  // e.g. "es"; empty when unknown
    std::string language;      // e.g. "Spanish", the raw code for unlisted languages, or "Unknown"
    ScreenSettings screen;
    QualitySettings quality;
    bool focused = true;  // the window has the keyboard focus (always, without a window)

    // Language from the environment; screen and quality at their defaults.
    static DeviceInfo FromEnvironment();
};

// The lower-case language code of a locale name: "es_ES.UTF-8" -> "es", "pt-BR" -> "pt".
// "C" and "POSIX" mean untranslated text, i.e. "en". Empty for an empty name.
std::string LanguageCodeFromLocale(std::string_view locale);

// The user's message language from LANGUAGE, LC_ALL, LC_MESSAGES and LANG, in gettext's order:
// LANGUAGE (its first entry) wins unless the locale is C/POSIX. Empty when none is set.
std::string SystemLanguageCode();

// English name of a language code ("en" -> "English"); unlisted codes come back as they are,
// an empty code as "Unknown".
std::string LanguageName(std::string_view code);

}  // namespace engine
