// The HTTP front: the API key, method, content type and size checks with JSON answers, bodies
// that are no JSON object, the request log, the pages reached with an access token, pictures.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <httplib.h>
#include <stb_image.h>

#include "platform/tests/ServiceFixture.h"

namespace devplatform {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using json = nlohmann::json;
using testing::kApiKey;
using testing::kGame;
using testing::kPassword;

// Sends real HTTP requests to a fresh service on a loopback port, so each one passes through the
// front's checks, routing and answer writing. Post adds the API key unless a test passes another,
// and Body turns the answer into JSON for checking. Some tests prepare accounts and events by
// calling the service directly and then look at the result over HTTP; the sign-up test goes the
// other way. The server must be started before the client is made, because the port is only known
// then.
class HttpFrontTest : public testing::ServiceTest {
protected:
    HttpFrontTest() {
        Serve();
        client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
    }
    // An empty key sends no x-api-key header at all, which is a different case from sending a
    // wrong one.
    httplib::Result Post(const std::string& path, const std::string& body, const std::string& key = kApiKey,
                         const char* type = "application/json") {
        httplib::Headers headers;
        if (!key.empty()) headers.emplace("x-api-key", key);
        return client->Post(path.c_str(), headers, body, type);
    }
    // Parsing runs with exceptions off, so a body that is not JSON gives a discarded value instead
    // of throwing; a request without an answer gives null.
    static json Body(const httplib::Result& res) { return res ? json::parse(res->body, nullptr, false) : json(); }

    // Members of this class are destroyed before the PlatformInstance base, so the client is gone
    // by the time the base's destructor stops the server.
    std::unique_ptr<httplib::Client> client;
};

TEST_F(HttpFrontTest, CallsNeedTheApiKeyAPostAndJson) {
    // A complete, valid request, so that only the key and the content type decide the outcome of
    // each case.
    const std::string body = json{{"game", kGame}, {"adid", "FullScreenAd_A"}, {"zip", "10001"}}.dump();
    // The wrong keys are near misses: one differs from the real key in its last digit, the other
    // is its first 17 characters. A comparison that looked only at the beginning would let one of
    // them through.
    const struct {
        const char* what;
        std::string key;
        const char* type;
        int status;
    } cases[] = {
        {"no key", "", "application/json", 403},
        {"wrong key", "platform-test-key-0123456788", "application/json", 403},
        {"a prefix of the key", "platform-test-key", "application/json", 403},
        {"not JSON", kApiKey, "text/plain", 415},
        {"the key", kApiKey, "application/json", 200},
    };
    for (const auto& c : cases) {
        const auto res = Post("/trellans/getad", body, c.key, c.type);
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, c.status) << c.what;
        EXPECT_EQ(res->get_header_value("Content-Type"), "application/json") << c.what;
        const json answer = Body(res);
        // An accepted call carries the service's own code, 12300 here, while a refusal by the
        // front repeats the HTTP status as its code.
        EXPECT_EQ(answer["code"], c.status == 200 ? 12300 : c.status) << c.what;
        if (c.status != 200) EXPECT_TRUE(answer["error"].is_string()) << c.what;
    }
    // The key is right here, so the 405 can only be about the method.
    const auto get = client->Get("/trellans/getad", httplib::Headers{{"x-api-key", kApiKey}});
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, 405);
    const auto unknown = Post("/trellans/nothing", "{}");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
    EXPECT_EQ(Body(unknown)["code"], 404);
    const auto keyless = client->Post("/trellans/nothing", "{}", "application/json");
    EXPECT_EQ(keyless->status, 403) << "the key is checked before the path";
}

TEST_F(HttpFrontTest, BodiesThatAreNoJsonObjectGetEachCallsMissingArgumentsCode) {
    const std::pair<const char*, int> calls[] = {
        {"/trellans/login", 10501},
        {"/trellans/getprofile", 10601},
        {"/trellans/registergame", 10701},
        {"/trellans/event", 10801},
        {"/trellans/refreshtoken", 10901},
        {"/trellans/getad", 12301},
        {"/trellans/sendcertificateemail", 12201},
    };
    // Five bodies go to each path: cut-off JSON, a list, a bare string, nothing, and a string with
    // bytes that are not UTF-8. The HTTP status stays 200 throughout, and the code in the answer
    // tells which call lacked its arguments, such as 10501 for login.
    for (const auto& [path, code] : calls)
        for (const char* body : {"{\"email\":", "[1,2]", "\"text\"", "", "{\"email\":\"\xff\xfe\"}"}) {
            const auto res = Post(path, body);
            ASSERT_TRUE(res) << path << " " << body;
            EXPECT_EQ(res->status, 200) << path << " " << body;
            const json answer = Body(res);
            EXPECT_EQ(answer["code"], code) << path << " " << body;
            EXPECT_TRUE(answer["error"].is_string()) << path << " " << body;
        }
}

TEST_F(HttpFrontTest, AHugeBodyIsRefusedWithJson) {
    // 200 * 1024 is 204,800 bytes. The content is not JSON either, but the size is what gets
    // reported.
    const auto res = Post("/trellans/login", std::string(size_t{200} * 1024, 'x'));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 413);
    EXPECT_EQ(Body(res)["code"], 413);
    // The server goes on serving.
    const auto next = Post("/trellans/login", json{{"email", "a@b.test"}, {"password", "x"}}.dump());
    ASSERT_TRUE(next);
    // 10503 is the answer for an unknown address, so this request got past the front and reached
    // the service.
    EXPECT_EQ(Body(next)["code"], 10503);
}

TEST_F(HttpFrontTest, TheRequestLogCarriesNoSecrets) {
    AddAccount("ana@example.test");
    const json login =
        Body(Post("/trellans/login", json{{"email", "ana@example.test"}, {"password", kPassword}}.dump()));
    const std::string token = login["data"]["accessToken"];
    const std::string refresh = login["data"]["refreshToken"];
    // Both tokens travel in a body here and the access token in a path below, so each place a log
    // line might copy from is exercised.
    Post("/trellans/refreshtoken", json{{"accessToken", token}, {"refreshToken", refresh}}.dump());
    client->Get(("/profile/" + token + "?browser=plugin").c_str());
    Post("/trellans/getad", "{}", "a-wrong-key-0123456789");
    // Stop must therefore come before the lines are read. The base's destructor calls it again, so
    // it has to bear a second call.
    server->Stop();  // the log line of a request is written after its answer

    const auto lines = LogLines();
    EXPECT_THAT(lines, Contains(HasSubstr("POST /trellans/login 200 code=10500")));
    // The token in the path is replaced by asterisks, and the query string does not appear before
    // the status.
    EXPECT_THAT(lines, Contains(HasSubstr("GET /profile/*** 200")));
    // The wrong key is searched for by its beginning, which also catches a shortened copy of it.
    for (const auto& line : lines)
        for (const std::string& secret :
             {std::string(kPassword), token, refresh, std::string(kApiKey), std::string("a-wrong-key")})
            EXPECT_THAT(line, Not(HasSubstr(secret)));
}

TEST_F(HttpFrontTest, ProfileAndBadgePagesAreReachedWithTheAccessToken) {
    // AddAccount fixes the last name, so the account is made directly here, with markup characters
    // in both names to see how the page writes them.
    service.CreateAccount({"ana@example.test", kPassword, "<script>Ana", "Lee & Co", "10001"});
    const std::string token = SignIn("ana@example.test")["accessToken"];
    service.RegisterGame({{"accessToken", token}, {"game", kGame}});
    // The extra pair of braces makes "events" a list holding one object, whose two inner pairs
    // become its members.
    service.Event({{"accessToken", token},
                   {"game", kGame},
                   {"events", {{{"event", "bronzeBadgeChange"}, {"data", {{"bronzeBadgeCompleted", true}}}}}}});

    // As the overlay builds them: profile base + token + "?browser=plugin" (and "&game=..." for badges).
    const auto profile = client->Get(("/profile/" + token + "?browser=plugin").c_str());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->status, 200);
    EXPECT_THAT(profile->body, HasSubstr("&lt;script&gt;Ana Lee &amp; Co"));
    EXPECT_THAT(profile->body, Not(HasSubstr("<script>")));
    EXPECT_THAT(profile->body, HasSubstr("Tessvale"));  // the registered game
    // The page belongs to one sign-in and its address contains the token, so no cache may keep a
    // copy.
    EXPECT_EQ(profile->get_header_value("Cache-Control"), "no-store");

    // Two addresses lead to the badge page: the profile path once a game is named in the query,
    // and the badges path without one.
    for (const std::string& path : {"/profile/" + token + "?browser=plugin&game=" + kGame, "/badges/" + token}) {
        const auto badges = client->Get(path.c_str());
        ASSERT_TRUE(badges);
        EXPECT_EQ(badges->status, 200) << path;
        EXPECT_THAT(badges->body, HasSubstr("Bronze Grader"));
        EXPECT_THAT(badges->body, HasSubstr("1 badge(s) earned"));
        // Only bronze was earned, yet the gold picture is on the page too: badges still to be won
        // are shown, while the count stays at 1.
        EXPECT_THAT(badges->body, HasSubstr("src=\"/pictures/badges/goldBadge.png\""));
    }
    for (const std::string& bad : {"/profile/00ff00", "/badges/00ff00?browser=plugin"}) {
        const auto res = client->Get(bad.c_str());
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 401) << bad;
        EXPECT_THAT(res->body, HasSubstr("sign in"));
    }
}

TEST_F(HttpFrontTest, SignUpPageCreatesAnAccountThatCanSignIn) {
    const auto form = client->Get("/signup");
    ASSERT_TRUE(form);
    EXPECT_THAT(form->body, HasSubstr("<form method=\"post\" action=\"/signup\">"));
    // Params are sent as an encoded form, as a browser would send them, and without an API key:
    // the pages do not ask for one. The spaces in the password have to survive that encoding for
    // the sign-in below to work.
    const httplib::Params fields{{"email", "new@example.test"},
                                 {"password", "pass word 1"},
                                 {"firstName", "Nia"},
                                 {"lastName", "Ro"},
                                 {"zipCode", "94103"}};
    const auto created = client->Post("/signup", fields);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->status, 200);
    EXPECT_EQ(service.Login({{"email", "new@example.test"}, {"password", "pass word 1"}}).code, 10500);
    const auto again = client->Post("/signup", fields);
    EXPECT_EQ(again->status, 400);
    EXPECT_THAT(again->body, HasSubstr("this address has an account"));
    EXPECT_THAT(again->body, HasSubstr("value=\"Nia\"")) << "the form keeps what was typed";
    for (const char* page : {"/", "/games", "/forgot-password", "/sponsors/harbor"}) {
        const auto res = client->Get(page);
        ASSERT_TRUE(res) << page;
        EXPECT_EQ(res->status, 200) << page;
    }
}

TEST_F(HttpFrontTest, PicturesAreServedAsTheSamePngsEveryTime) {
    // The server uses the shared library, so a second one drawn here shows that drawing gives the
    // same bytes each time, not just that one buffer is served twice.
    const PictureLibrary drawnAgain;
    for (const std::string& name : {"badges/bronzeBadge.png", "badges/goldBadge.png", "ads/harbor-1.png"}) {
        const auto res = client->Get(("/pictures/" + name).c_str());
        ASSERT_TRUE(res) << name;
        EXPECT_EQ(res->status, 200) << name;
        EXPECT_EQ(res->get_header_value("Content-Type"), "image/png");
        EXPECT_EQ(res->body, *drawnAgain.Find(name)) << name;
        int width = 0, height = 0, channels = 0;
        // This reads only the image header, which is enough to show that the bytes are a picture
        // and to get its size.
        ASSERT_TRUE(stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(res->body.data()), int(res->body.size()),
                                          &width, &height, &channels))
            << name;
        EXPECT_GE(width, 128);
    }
    EXPECT_EQ(client->Get("/pictures/badges/none.png")->status, 404);
    // A path that climbs out of the pictures gets the same 404 as an unknown name.
    EXPECT_EQ(client->Get("/pictures/../settings.json")->status, 404);
}

}  // namespace
}  // namespace devplatform
