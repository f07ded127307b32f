/*
 * Builds the HTML pages as strings, without touching the store or the HTTP layer. Each page
 * function puts together a body from its arguments and passes it to Layout, which adds the head,
 * the style and the navigation. Values that vary go through Escape on their way in, while fixed
 * markup is joined as it stands. Whoever adds a page must keep to that, since Layout cannot tell
 * markup from data.
 */
#include "platform/core/Pages.h"

#include <algorithm>

#include "platform/core/Outbox.h"

namespace devplatform::pages {
namespace {

// Embedded in each page, because the content policy sent with the pages allows inline styles but
// no style sheet files. The "locked" rule greys out badges that are not yet earned.
constexpr const char* kStyle = R"css(
body{font-family:system-ui,"DejaVu Sans",sans-serif;margin:0;background:#f3f1ec;color:#222}
header{background:#2f3e46;color:#fff;padding:14px 24px;font-size:20px}
header a{color:#ffd166;text-decoration:none;margin-left:16px;font-size:15px}
main{max-width:720px;margin:24px auto;padding:0 16px}
.card{background:#fff;border-radius:10px;padding:20px 24px;margin-bottom:18px;box-shadow:0 1px 3px #0002}
h1{font-size:24px;margin:0 0 12px}h2{font-size:18px;margin:0 0 10px}
label{display:block;margin:10px 0 4px;font-weight:600}
input{width:100%;box-sizing:border-box;padding:9px;border:1px solid #bbb;border-radius:6px;font-size:15px}
button{margin-top:16px;padding:10px 22px;border:0;border-radius:6px;background:#e07a1f;color:#fff;font-size:15px}
.error{background:#fde2e1;color:#8a1c16;padding:10px;border-radius:6px}
.ok{background:#e0f3e4;color:#1d5e2b;padding:10px;border-radius:6px}
.badges{display:flex;flex-wrap:wrap;gap:14px}
.badge{width:170px;text-align:center;padding:12px;border-radius:10px;background:#faf8f4}
.badge img{width:96px;height:96px}.badge.locked img{filter:grayscale(1);opacity:.35}
.muted{color:#777;font-size:14px}dt{font-weight:600}dd{margin:0 0 8px}
)css";

// Escapes the title but inserts the body unchanged, so the body must be finished HTML with its
// values already escaped.
std::string Layout(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\"><title>" +
           Escape(title) + " · Tessvale</title><style>" + kStyle +
           "</style></head><body><header>Tessvale platform<a href=\"/games\">Games</a>"
           "<a href=\"/signup\">Sign up</a></header><main>" +
           body + "</main></body></html>\n";
}

// Only the value is escaped. The name, label, type and extra attributes go in as they are and must
// stay fixed text from this code. The name doubles as the id that ties the label to its field, so
// it must be unique on the page.
std::string Input(const char* name, const char* label, const char* type, const std::string& value,
                  const char* extra = "") {
    return std::string("<label for=\"") + name + "\">" + label + "</label><input id=\"" + name + "\" name=\"" + name +
           "\" type=\"" + type + "\" value=\"" + Escape(value) + "\" " + extra + ">";
}

// An empty error gives no box at all, so forms can call this both on first display and after a
// refusal.
std::string ErrorBox(const std::string& error) {
    return error.empty() ? "" : "<p class=\"error\">" + Escape(error) + "</p>";
}

// Keeps the first ten characters of the ISO time: "2026-12-24T23:59:59Z" becomes "2026-12-24". The
// day is therefore the UTC day.
std::string Date(std::int64_t seconds) { return IsoTime(seconds).substr(0, 10); }

}  // namespace

// Makes text fit for element content and for quoted attributes, which is why both kinds of quote
// are replaced. For example, a<b & "c" becomes a&lt;b &amp; &quot;c&quot;.
std::string Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // One pass over the input means the ampersands it adds are not escaped again. Bytes of
    // multi-byte UTF-8 characters match none of the cases and pass through unchanged. Text that is
    // already escaped must not come here a second time, or the entities would show on the page.
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Uses the list only for its size, so no game text appears here.
std::string Home(const std::vector<Game>& games) {
    std::string body =
        "<div class=\"card\"><h1>Welcome</h1><p>This is the Tessvale platform running on this machine. "
        "Create an account, then sign in from the game's overlay.</p>"
        "<p><a href=\"/signup\">Create an account</a> · <a href=\"/forgot-password\">Forgot your "
        "password?</a> · <a href=\"/games\">Games</a></p></div>";
    return Layout("Home",
                  body + "<p class=\"muted\">" + std::to_string(games.size()) + " game(s) on this platform.</p>");
}

// Serves both the empty form and the refused one, which differ only in the form values and the
// error. The password field is always blank, so a typed password is never sent back in a page. The
// length limits are attributes for the browser; a request made without one can exceed them.
std::string SignUp(const SignUpForm& form, const std::string& error) {
    return Layout("Create account",
                  "<div class=\"card\"><h1>Create an account</h1>" + ErrorBox(error) +
                      "<form method=\"post\" action=\"/signup\">" +
                      Input("email", "E-mail address", "email", form.email, "required autocomplete=\"email\"") +
                      Input("password", "Password (at least 8 characters)", "password", "",
                            "required minlength=\"8\" autocomplete=\"new-password\"") +
                      Input("firstName", "First name", "text", form.firstName, "maxlength=\"100\"") +
                      Input("lastName", "Last name", "text", form.lastName, "maxlength=\"100\"") +
                      Input("zipCode", "Zip code", "text", form.zipCode, "maxlength=\"16\"") +
                      "<button type=\"submit\">Create account</button></form></div>");
}

// Shows the address as the caller passes it, which is the normalised form and may differ from what
// was typed.
std::string SignedUp(const std::string& email) {
    return Layout("Account created",
                  "<div class=\"card\"><h1>Account created</h1><p class=\"ok\">You can now sign in "
                  "from the game with <b>" +
                      Escape(email) + "</b>.</p></div>");
}

std::string ForgotPassword(bool sent) {
    // The wording stays conditional ("If this address has an account") so that the page does not
    // reveal whether one exists. The form is shown again below the notice.
    const std::string notice =
        sent ? "<p class=\"ok\">If this address has an account, a message with a reset link is on its way (on this "
               "machine: in the platform's outbox folder).</p>"
             : "";
    return Layout("Forgot password", "<div class=\"card\"><h1>Forgot your password?</h1>" + notice +
                                         "<form method=\"post\" action=\"/forgot-password\">" +
                                         Input("email", "E-mail address", "email", "", "required") +
                                         "<button type=\"submit\">Send reset link</button></form></div>");
}

// The hidden field carries the reset token from the link to the POST, as nothing else on this page
// remembers it. It comes from the query string and can hold any text, so it is escaped like other
// input.
std::string ResetPassword(const std::string& token, const std::string& error) {
    return Layout(
        "Choose a new password",
        "<div class=\"card\"><h1>Choose a new password</h1>" + ErrorBox(error) +
            "<form method=\"post\" action=\"/reset-password\"><input type=\"hidden\" name=\"token\" value=\"" +
            Escape(token) + "\">" +
            Input("password", "New password (at least 8 characters)", "password", "",
                  "required minlength=\"8\" autocomplete=\"new-password\"") +
            "<button type=\"submit\">Save password</button></form></div>");
}

std::string PasswordChanged() {
    return Layout("Password changed",
                  "<div class=\"card\"><h1>Password changed</h1><p class=\"ok\">Sign in from the "
                  "game with your new password.</p></div>");
}

// The link to the badges contains the access token, so the caller builds it and this page only
// escapes it.
std::string Profile(const Account& account, const std::vector<Game>& registered, const std::string& badgesLink) {
    std::string games;
    for (const Game& game : registered) games += "<li>" + Escape(game.name) + "</li>";
    // An empty list would leave a blank card, so a muted line takes its place.
    if (games.empty()) games = "<li class=\"muted\">none yet</li>";
    return Layout("Profile", "<div class=\"card\"><h1>" + Escape(account.firstName + " " + account.lastName) +
                                 "</h1><dl><dt>E-mail</dt><dd>" + Escape(account.email) + "</dd><dt>Zip code</dt><dd>" +
                                 Escape(account.zipCode) + "</dd><dt>Player id</dt><dd>" + Escape(account.trid) +
                                 "</dd></dl><p><a href=\"" + Escape(badgesLink) +
                                 "\">See your badges</a></p></div><div class=\"card\"><h2>Your games</h2><ul>" + games +
                                 "</ul></div>");
}

// Goes through the games given and, for each, the whole badge catalogue, looking every badge up
// among the earned ones. The catalogue decides what is shown: an earned badge that is missing from
// it, or that belongs to a game not in the list, is neither displayed nor counted.
std::string Badges(const Account& account, const std::vector<Game>& games, const std::vector<AwardedBadge>& earned,
                   const std::string& pictureBase) {
    std::string body = "<div class=\"card\"><h1>Badges of " + Escape(account.firstName) + "</h1>";
    int count = 0;
    for (const Game& game : games) {
        body += "<h2>" + Escape(game.name) + "</h2><div class=\"badges\">";
        for (const BadgeInfo& badge : BadgeCatalogue()) {
            if (game.id != badge.game) continue;
            // Compares the game as well as the tag, so that an equal tag in another game does not
            // count as earned.
            const auto won = std::find_if(earned.begin(), earned.end(), [&](const AwardedBadge& a) {
                return a.game == game.id && a.tag == badge.tag;
            });
            const bool has = won != earned.end();
            // Adds 1 for an earned badge and 0 for a locked one. With three badges in the
            // catalogue and two of them earned, the total below reads 2.
            count += has;
            // The award date is read only in the earned branch, because the iterator points at no
            // badge otherwise. The picture path is joined to the base first and escaped as a
            // whole.
            body += std::string("<div class=\"badge") + (has ? "" : " locked") + "\"><img alt=\"\" src=\"" +
                    Escape(pictureBase + badge.picture) + "\"><div><b>" + Escape(badge.title) +
                    "</b></div><div class=\"muted\">" + Escape(badge.description) + "</div><div class=\"muted\">" +
                    (has ? "earned " + Date(won->awardedAt) : std::string("not earned yet")) + "</div></div>";
        }
        body += "</div>";
    }
    body += "<p class=\"muted\">" + std::to_string(count) + " badge(s) earned.</p></div>";
    return Layout("Badges", body);
}

// With no games, the page is just the heading.
std::string Games(const std::vector<Game>& games) {
    std::string body = "<div class=\"card\"><h1>Games</h1>";
    for (const Game& game : games) body += "<h2>" + Escape(game.name) + "</h2><p>" + Escape(game.description) + "</p>";
    return Layout("Games", body + "</div>");
}

std::string Sponsor(const std::string& name, const std::vector<Ad>& ads, const std::string& pictureBase) {
    std::string body = "<div class=\"card\"><h1>" + Escape(name) + "</h1>";
    // Taking the first ad of an empty list would be undefined, so the picture is skipped then.
    // Only the first ad supplies a picture, while the text of each ad is printed below.
    if (!ads.empty())
        body += "<p><img alt=\"\" style=\"max-width:100%\" src=\"" + Escape(pictureBase + ads.front().picture2Url) +
                "\"></p>";
    for (const Ad& ad : ads) body += "<p>" + Escape(ad.text) + "</p>";
    return Layout(name, body + "<p class=\"muted\">A sponsor of the Tessvale platform.</p></div>");
}

// Escapes both texts, so callers pass plain text and not markup. The HTTP status is theirs to set.
std::string Error(const std::string& title, const std::string& message) {
    return Layout(title, "<div class=\"card\"><h1>" + Escape(title) + "</h1><p>" + Escape(message) + "</p></div>");
}

}  // namespace devplatform::pages
