/*
 * Keeps the games, badges and ads as constant tables and hands out views of them. Nothing is
 * copied: the spans and the pointer from FindBadge refer to static arrays, so callers neither own
 * nor free them, and they stay valid while the program runs.
 */
#include "platform/core/Catalogue.h"

namespace devplatform {
namespace {

// Ties each badge to its game. Both tables use this one constant, so a badge cannot name a game
// that differs by a typing slip.
constexpr const char* kTessvale = "orvanegames.tessvale";

const Game kGames[] = {
    {kTessvale, "Tessvale", "Drive a tracked dozer through nine graded earth-moving levels."},
};

// The texts go by position: English title and description, then the Spanish pair, then the
// picture.
const BadgeInfo kBadges[] = {
    {kTessvale, "bronzeBadge", "Bronze Grader", "Finish one level with a Perfect grade.", "Nivelador de bronce",
     "Termina un nivel con la nota Perfecto.", "badges/bronzeBadge.png"},
    {kTessvale, "silverBadge", "Silver Grader", "Finish five levels of one game with a Perfect grade.",
     "Nivelador de plata", "Termina cinco niveles de una partida con la nota Perfecto.", "badges/silverBadge.png"},
    {kTessvale, "goldBadge", "Gold Grader", "Finish all nine levels of one game with a Perfect grade.",
     "Nivelador de oro", "Termina los nueve niveles de una partida con la nota Perfecto.", "badges/goldBadge.png"},
};

// Three made-up sponsors. Each ad id has a default ("*") and zip-specific variants.
const Ad kAds[] = {
    {"FullScreenAd_A", "*", "Ridgeline Rentals", "Ridgeline Rentals: compact dozers by the day.", "/sponsors/ridgeline",
     "/pictures/ads/ridgeline-1.png", "/pictures/ads/ridgeline-2.png"},
    {"FullScreenAd_A", "100", "Harbor Aggregates", "Harbor Aggregates: gravel and fill, delivered across the city.",
     "/sponsors/harbor", "/pictures/ads/harbor-1.png", "/pictures/ads/harbor-2.png"},
    {"FullScreenAd_A", "94103", "Mesa Site Safety", "Mesa Site Safety: hard hats, vests and training.",
     "/sponsors/mesa", "/pictures/ads/mesa-1.png", "/pictures/ads/mesa-2.png"},
    {"MenuAd_A", "*", "Mesa Site Safety", "Safety first on every site.", "/sponsors/mesa", "/pictures/ads/mesa-1.png",
     "/pictures/ads/mesa-2.png"},
    {"MenuAd_A", "100", "Harbor Aggregates", "Fill for every hole.", "/sponsors/harbor", "/pictures/ads/harbor-1.png",
     "/pictures/ads/harbor-2.png"},
    {"SiteSafetyAd_A", "*", "Mesa Site Safety", "Check your blade before you push.", "/sponsors/mesa",
     "/pictures/ads/mesa-1.png", "/pictures/ads/mesa-2.png"},
};

}  // namespace

std::span<const Game> SeedGames() { return kGames; }
std::span<const BadgeInfo> BadgeCatalogue() { return kBadges; }

// Both parts must match exactly, upper and lower case included: "silverBadge" finds the second
// row, "SilverBadge" gives null. The comparison is of characters, not of pointers, because one
// side is a string_view.
const BadgeInfo* FindBadge(std::string_view game, std::string_view tag) {
    for (const auto& badge : kBadges)
        if (game == badge.game && tag == badge.tag) return &badge;
    return nullptr;
}

// Returns all rows, defaults and zip variants alike; choosing between them is left to the caller.
std::span<const Ad> SeedAds() { return kAds; }

}  // namespace devplatform
