#pragma once
// The service's web pages as plain HTML with one small style sheet: sign-up, forgot and reset
// password, profile, badges, games, sponsors. Every value from a person or the store is
// escaped; forms post back to the same address.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Catalogue.h"
#include "platform/core/Store.h"

namespace devplatform::pages {

std::string Escape(std::string_view text);

// What a form shows again after a failed post.
struct SignUpForm {
    std::string email, firstName, lastName, zipCode;
};

std::string Home(const std::vector<Game>& games);
std::string SignUp(const SignUpForm& form, const std::string& error);
std::string SignedUp(const std::string& email);
std::string ForgotPassword(bool sent);
std::string ResetPassword(const std::string& token, const std::string& error);
std::string PasswordChanged();
// `badgesLink` is the page with this player's badges.
std::string Profile(const Account& account, const std::vector<Game>& registered, const std::string& badgesLink);
// Every badge of `games`, earned ones with their date and picture, the others greyed out.
std::string Badges(const Account& account, const std::vector<Game>& games, const std::vector<AwardedBadge>& earned,
                   const std::string& pictureBase);
std::string Games(const std::vector<Game>& games);
std::string Sponsor(const std::string& name, const std::vector<Ad>& ads, const std::string& pictureBase);
std::string Error(const std::string& title, const std::string& message);

}  // namespace devplatform::pages
