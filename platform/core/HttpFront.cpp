/*
 * Turns HTTP requests into calls on the platform service, and the results into JSON, HTML or PNG
 * responses. The constructor configures the server and registers the routes, so they exist before
 * Bind opens the port and Serve starts the listening thread; Start does both. A request meets the
 * pre-routing check first, then its route, then the error or exception handler if something
 * failed, and the logger last. A thread-local result code travels from the handlers to the logger
 * on the same worker. Handlers hold references to the service, the pictures and the server object,
 * so these must outlive the listening thread.
 */
#include "platform/core/HttpFront.h"

#include <httplib.h>

#include <chrono>
#include <map>

#include "platform/core/Catalogue.h"
#include "platform/core/Log.h"
#include "platform/core/Pages.h"
#include "platform/core/ResultCodes.h"
#include "platform/core/Validation.h"

namespace devplatform {

using nlohmann::json;

namespace {

// Serves both as the type of JSON answers and as the prefix a call's own content type must start
// with. Adding a charset here would refuse requests that send plain application/json.
constexpr const char* kJson = "application/json";
constexpr const char* kHtml = "text/html; charset=utf-8";

// One call: its path, what it does, and its "missing required arguments" code (also given
// for bodies that are no JSON object).
struct Call {
    const char* path;
    // A pointer to the service method that handles the call; the route runs it on the one shared
    // service object, with a body already known to be a JSON object.
    Answer (PlatformService::*run)(const json&);
    int missingCode;
};

// A row here is enough to register a POST route. Its path must start with /trellans/, because the
// key, method and content type are checked for that prefix alone.
const Call kCalls[] = {
    {"/trellans/login", &PlatformService::Login, codes::kLoginMissing},
    {"/trellans/getprofile", &PlatformService::GetProfile, codes::kProfileMissing},
    {"/trellans/registergame", &PlatformService::RegisterGame, codes::kRegisterMissing},
    {"/trellans/event", &PlatformService::Event, codes::kEventMissing},
    {"/trellans/refreshtoken", &PlatformService::RefreshToken, codes::kRefreshMissing},
    {"/trellans/getad", &PlatformService::GetAd, codes::kAdMissing},
    {"/trellans/sendcertificateemail", &PlatformService::SendCertificateEmail, codes::kCertificateMissing},
};

// The result code of the call a worker thread answered last, for its log line (the logger runs
// on the same thread right after; the body it sees may already be compressed).
thread_local int answeredCode = 0;

// Refusals below the service use the HTTP status as their code as well, so a wrong key gives
// status 403, "code": 403 in the body and code=403 in the log line.
void JsonError(httplib::Response& res, int status, const std::string& error) {
    answeredCode = status;
    res.status = status;
    res.set_content(json{{"code", status}, {"error", error}}.dump(), kJson);
}

// Sets the status itself, so a caller that answers with a failure must pass its status or the page
// goes out as 200.
void Html(httplib::Response& res, const std::string& page, int status = 200) {
    res.status = status;
    // The profile and badge addresses carry a token: never cache them or pass them on as a referrer.
    res.set_header("Cache-Control", "no-store");
    res.set_header("Referrer-Policy", "no-referrer");
    res.set_header("X-Content-Type-Options", "nosniff");
    // Nothing loads unless listed: the inline style block of the page layout, pictures from this
    // server, and forms that post back to it. A script or an external style sheet added to a page
    // would not run or load until this header changes.
    res.set_header("Content-Security-Policy",
                   "default-src 'none'; style-src 'unsafe-inline'; img-src 'self'; form-action 'self'");
    res.set_content(page, kHtml);
}

// Searching backwards from position 0 can match at the start alone, which makes this a prefix
// test. Unknown paths such as /trellans/x count as calls too, so they need the key before they get
// a 404.
bool IsCallPath(const std::string& path) { return path.rfind("/trellans/", 0) == 0; }

}  // namespace

// Keeps references to the service and the pictures, so both must live longer than the server. The
// port is not opened here.
PlatformServer::PlatformServer(PlatformService& service, const PictureLibrary& pictures, ServerOptions options)
    : service_(service),
      pictures_(pictures),
      options_(std::move(options)),
      server_(std::make_unique<httplib::Server>()) {
    // A setting of 0 becomes 1, since a pool without threads would accept connections and never
    // answer them.
    const unsigned workers = std::max(1u, options_.workers);
    server_->new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
    // A kept-alive connection occupies its worker between requests, so this timeout and the
    // request limit below decide how long one client can hold a thread.
    server_->set_keep_alive_timeout(options_.keepAliveSeconds);
    server_->set_keep_alive_max_count(1000);
    // Answers are written in pieces (headers, body): without this, Nagle's algorithm and the
    // peer's delayed acknowledgement hold each answer back for tens of milliseconds.
    server_->set_tcp_nodelay(true);
    server_->set_payload_max_length(options_.maxBodyBytes);
    // Must come after the server object is created, as the routes are registered on it.
    Routes();
}

// The listening thread has to be joined before the members go: its handlers use them, and
// destroying a joinable std::thread ends the program.
PlatformServer::~PlatformServer() { Stop(); }

// Replaces everything after the prefix, further slashes included. A bare "/profile/" has nothing
// to hide and comes back unchanged, as does any other path.
std::string PlatformServer::MaskPath(const std::string& path) {
    for (const char* prefix : {"/profile/", "/badges/"}) {
        const std::string p = prefix;
        if (path.rfind(p, 0) == 0 && path.size() > p.size()) return p + "***";
    }
    return path;
}

std::string PlatformServer::Url() const {
    const std::string host =
        options_.address.find(':') != std::string::npos ? "[" + options_.address + "]" : options_.address;
    return "http://" + host + ":" + std::to_string(port_);
}

void PlatformServer::Routes() {
    httplib::Server& server = *server_;

    // The front door of the calls: the key, the method and the content type, before any body is read.
    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        // Workers serve many requests in turn, so the code of an earlier one must be cleared here
        // or it could show up in this request's log line.
        answeredCode = 0;
        if (!IsCallPath(req.path)) return httplib::Server::HandlerResponse::Unhandled;
        const std::string key = req.get_header_value("x-api-key");
        // An empty configured key refuses every call instead of letting every call in, even when
        // the client sends an empty header.
        if (options_.apiKey.empty() || !ConstantTimeEquals(key, options_.apiKey)) {
            JsonError(res, 403, key.empty() ? "the x-api-key header is missing" : "the x-api-key header is wrong");
            return httplib::Server::HandlerResponse::Handled;
        }
        // Checked after the key, so a caller without the key gets 403 whatever method it uses.
        if (req.method != "POST") {
            res.set_header("Allow", "POST");
            JsonError(res, 405, "the platform's calls are POST requests");
            return httplib::Server::HandlerResponse::Handled;
        }
        const std::string type = req.get_header_value("content-type");
        // A prefix match lets parameters through, as in "application/json; charset=utf-8". The
        // comparison is case-sensitive.
        if (type.rfind(kJson, 0) != 0) {
            JsonError(res, 415, "the body must be sent as application/json");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    for (const Call& call : kCalls) {
        // The table row is copied into the handler, which also keeps this object to reach the
        // service.
        server.Post(call.path, [this, call](const httplib::Request& req, httplib::Response& res) {
            // With exceptions turned off, a syntax error yields a discarded value, which the next
            // test turns into an ordinary answer instead of a 500.
            const json body = json::parse(req.body, nullptr, false);
            Answer answer;
            if (body.is_discarded()) {
                // Lists and plain values are refused below with the same code, so a service method
                // can look up keys without checking the body's type first.
                answer = Answer{call.missingCode, nullptr, json{{"error", "the body is not valid JSON"}}};
            } else if (!body.is_object()) {
                answer = Answer{call.missingCode, nullptr, json{{"error", "the body must be a JSON object"}}};
            } else {
                answer = (service_.*call.run)(body);
            }
            // The HTTP status is left alone here, so a call the service turns down still goes out
            // as 200; clients must read the code in the body.
            answeredCode = answer.code;
            // Text that is not valid UTF-8 gets replacement characters; the default mode of dump
            // would throw on it and lose the answer.
            res.set_content(answer.ToJson().dump(-1, ' ', false, json::error_handler_t::replace), kJson);
        });
    }

    // Whatever the front or cpp-httplib itself refused (413, 404, 400, ...) gets a JSON or HTML body.
    server.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        // Handlers that already wrote their own failure, such as the 400 sign-up page or a 403 for
        // a call, keep it. This fills in only bare statuses like the 404 for a missing picture.
        if (!res.body.empty()) return;
        const std::string reason = res.status == 413   ? "the body is too large"
                                   : res.status == 404 ? "no such address"
                                   : res.status == 400 ? "the request could not be read"
                                                       : "the request failed (HTTP " + std::to_string(res.status) + ")";
        // A body over the limit gets JSON on any path, even when it was posted to a page. The HTML
        // branch passes the status on because Html would otherwise reset it to 200.
        if (IsCallPath(req.path) || res.status == 413)
            JsonError(res, res.status, reason);
        else
            Html(res, pages::Error("Not available", reason), res.status);
    });
    server.set_exception_handler(
        [](const httplib::Request& req, httplib::Response& res, const std::exception_ptr& error) {
            // Stays "unknown" when something other than a std::exception was thrown. The text goes
            // to the log alone; the client sees a fixed message without internal details.
            std::string what = "unknown";
            try {
                if (error) std::rethrow_exception(error);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            // The path is masked here too, since profile and badge paths carry an access token.
            log::Error("request " + req.method + " " + MaskPath(req.path) + " failed: " + what);
            if (IsCallPath(req.path))
                JsonError(res, 500, "the service failed");
            else
                Html(res, pages::Error("Something went wrong", "Please try again."), 500);
        });

    if (options_.logRequests) {
        server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
            // The path excludes the query string, which keeps the token of
            // /reset-password?token=... out of the log.
            std::string line = req.method + " " + MaskPath(req.path) + " " + std::to_string(res.status);
            // For a service failure the two numbers differ: the status is 200 while code= shows
            // the result code. That makes this the place to look for failed calls.
            if (IsCallPath(req.path) && answeredCode != 0) line += " code=" + std::to_string(answeredCode);
            log::Info(line);
        });
    }

    // ---- pages ------------------------------------------------------------------------------
    PlatformService& service = service_;
    server.Get("/", [&service](const httplib::Request&, httplib::Response& res) {
        Html(res, pages::Home(service.store().Games()));
    });
    server.Get("/games", [&service](const httplib::Request&, httplib::Response& res) {
        Html(res, pages::Games(service.store().Games()));
    });

    server.Get("/signup", [](const httplib::Request&, httplib::Response& res) { Html(res, pages::SignUp({}, "")); });
    server.Post("/signup", [&service](const httplib::Request& req, httplib::Response& res) {
        const PlatformService::NewAccountRequest request{
            req.get_param_value("email"), req.get_param_value("password"), req.get_param_value("firstName"),
            req.get_param_value("lastName"), req.get_param_value("zipCode")};
        const auto created = service.CreateAccount(request);
        if (created.outcome == PlatformService::CreateOutcome::Created) {
            // Logs the account's trid and not the e-mail address that was entered.
            log::Info("sign-up: account " + created.trid + " created");
            Html(res, pages::SignedUp(NormaliseEmail(request.email)));
            return;
        }
        // The form comes back filled in with what was typed, except the password, which has to be
        // entered again.
        Html(res, pages::SignUp({request.email, request.firstName, request.lastName, request.zipCode}, created.reason),
             400);
    });

    server.Get("/forgot-password",
               [](const httplib::Request&, httplib::Response& res) { Html(res, pages::ForgotPassword(false)); });
    server.Post("/forgot-password", [&service](const httplib::Request& req, httplib::Response& res) {
        const std::string email = req.get_param_value("email");
        // An overlong address is dropped silently and gets the same page, so the answer tells
        // nothing about what happened.
        if (email.size() <= kMaxEmail) service.ForgotPassword(email);
        Html(res, pages::ForgotPassword(true));  // the same answer whether or not the account exists
    });
    server.Get("/reset-password", [](const httplib::Request& req, httplib::Response& res) {
        // The token from the mailed link moves into a hidden form field, and the POST below reads
        // it from there.
        Html(res, pages::ResetPassword(req.get_param_value("token"), ""));
    });
    server.Post("/reset-password", [&service](const httplib::Request& req, httplib::Response& res) {
        const std::string token = req.get_param_value("token");
        // A returned value is the reason for refusal; an empty one means the password was changed.
        // On refusal the token goes back into the form so that another password can be tried.
        if (const auto problem = service.ResetPassword(token, req.get_param_value("password"))) {
            Html(res, pages::ResetPassword(token, *problem), 400);
            return;
        }
        Html(res, pages::PasswordChanged());
    });

    // The overlay opens <profile base><access token>?browser=plugin for the profile, and the same
    // address with &game=<game id> for that game's badges.
    auto accountPage = [&service](const httplib::Request& req, httplib::Response& res, bool badges) {
        // The route patterns admit 1 to 128 lower-case hex digits, so the token can later be
        // joined into a link without URL encoding. Other paths match no route and end as 404.
        const std::string token = req.matches[1];
        const auto account = service.AccountForAccessToken(token);
        if (!account) {
            Html(res, pages::Error("Please sign in again", "This page needs a current sign-in: sign in from the game."),
                 401);
            return;
        }
        const std::string gameId = req.get_param_value("game");
        std::vector<Game> games;
        if (!gameId.empty()) {
            // An unknown game id leaves the list empty; the badge page then shows no game and a
            // count of 0.
            if (auto game = service.store().FindGame(gameId)) games.push_back(*game);
        } else {
            games = service.store().Games();
        }
        // Either path leads here when a game is given: /profile/T?game=G shows the badges of G,
        // /badges/T those of every game, and /profile/T alone goes on to the profile.
        if (badges || !gameId.empty()) {
            // Pictures by path: the page's own origin, whichever address it was opened with.
            Html(res, pages::Badges(*account, games, service.store().AwardedBadges(account->id, ""), "/pictures/"));
            return;
        }
        std::vector<Game> registered;
        // Registered ids that the store has no game for are left out of the profile.
        for (const std::string& id : service.store().RegisteredGames(account->id))
            if (auto game = service.store().FindGame(id)) registered.push_back(*game);
        Html(res, pages::Profile(*account, registered, "/badges/" + token));
    };
    server.Get(R"(/profile/([0-9a-f]{1,128}))",
               [accountPage](const httplib::Request& req, httplib::Response& res) { accountPage(req, res, false); });
    server.Get(R"(/badges/([0-9a-f]{1,128}))",
               [accountPage](const httplib::Request& req, httplib::Response& res) { accountPage(req, res, true); });

    server.Get(R"(/sponsors/([a-z0-9-]{1,40}))", [&service](const httplib::Request& req, httplib::Response& res) {
        // Ads are matched by their whole stored sponsor address, so it must have exactly this
        // relative form for the page to be found.
        const std::string url = "/sponsors/" + std::string(req.matches[1]);
        std::vector<Ad> ads;
        for (const Ad& ad : service.store().Ads())
            if (ad.sponsorUrl == url) ads.push_back(ad);
        if (ads.empty()) {
            Html(res, pages::Error("Not available", "No such sponsor."), 404);
            return;
        }
        // The heading comes from the first matching ad, which exists because an empty list
        // returned above.
        Html(res, pages::Sponsor(ads.front().sponsor, ads, ""));
    });

    server.Get(R"(/pictures/([a-z]+/[A-Za-z0-9_-]+\.png))",
               [this](const httplib::Request& req, httplib::Response& res) {
                   // The pattern allows one lower-case folder and a name without dots or further
                   // slashes, so a path like "../x.png" never reaches this lookup.
                   const auto png = pictures_.Find(std::string(req.matches[1]));
                   if (!png) {
                       res.status = 404;  // the error handler writes the page
                       return;
                   }
                   // Pictures carry no token, so unlike the pages they may be cached, for one day
                   // (86400 seconds).
                   res.set_header("Cache-Control", "public, max-age=86400");
                   res.set_content(std::string(*png), "image/png");
               });
}

// Returns true without doing anything when the thread already runs. A failed Bind leaves no thread
// behind.
bool PlatformServer::Start() {
    if (thread_.joinable()) return true;
    if (!Bind()) return false;
    Serve();
    return true;
}

bool PlatformServer::Bind() {
    // Already bound, so a caller may use Bind to learn the port and Start afterwards.
    if (port_ > 0) return true;
    if (options_.port == 0) {
        port_ = server_->bind_to_any_port(options_.address);
    } else {
        // Port 0 above lets the system choose and stores its choice; a fixed port is stored only
        // if binding worked. Both failures end as -1, which makes Serve do nothing.
        port_ = server_->bind_to_port(options_.address, options_.port) ? options_.port : -1;
    }
    if (port_ <= 0) {
        log::Error("cannot listen on " + options_.address + ":" + std::to_string(options_.port) +
                   " (in use, or not an address of this machine)");
        port_ = -1;
        return false;
    }
    return true;
}

void PlatformServer::Serve() {
    if (thread_.joinable() || port_ <= 0) return;
    // The call blocks until the server is stopped, hence a thread of its own.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // No ready signal in this cpp-httplib: wait (briefly) until the loop runs, so Stop works.
    for (int i = 0; i < 2500 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

void PlatformServer::Stop() {
    if (!thread_.joinable()) return;
    // Has to come before the join, since the thread ends only once the listening loop has been
    // told to stop.
    server_->stop();
    thread_.join();
}

}  // namespace devplatform
