#pragma once
// What the service knows before anybody signs up: its games, their badges with English and
// Spanish texts, and the sponsors whose ads it hands out. The store is seeded from here.

#include <span>
#include <string>
#include <string_view>

#include "platform/core/Store.h"

namespace devplatform {

struct BadgeInfo {
    const char* game;
    const char* tag;  // "bronzeBadge"
    const char* title;
    const char* description;
    const char* title_sp;
    const char* description_sp;
    const char* picture;  // a picture served by the service, "badges/bronzeBadge.png"
};

std::span<const Game> SeedGames();
std::span<const BadgeInfo> BadgeCatalogue();
// The badge a game knows by this tag, or null.
const BadgeInfo* FindBadge(std::string_view game, std::string_view tag);
// Seeded ads; picture and sponsor addresses starting with "/" are on the service itself.
std::span<const Ad> SeedAds();

}  // namespace devplatform
