// Only web addresses reach the device's browser.
#include <gtest/gtest.h>

#include "engine/platform/WebView.h"

namespace {

TEST(BrowserTest, OnlyHttpAndHttpsAddressesWithAHostAreWebAddresses) {
    struct Case {
        const char* url;
        bool web;
    };
    const Case cases[] = {
        {"https://sponsor.example/page?a=1", true},
        {"HTTP://sponsor.example", true},
        {"http://", false},
        {"https:///etc/passwd", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"tessvale://open", false},
        {"https://a.example/x y", false},
        {"https://a.example/\n--flag", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::IsWebAddress(c.url), c.web) << c.url;
}

// "-h" stands for text that a command-line program could read as an option instead of an address.
TEST(BrowserTest, TheDesktopBrowserRefusesWhatIsNoWebAddress) {
    EXPECT_FALSE(engine::OpenWithXdgOpen("file:///etc/passwd"));
    EXPECT_FALSE(engine::OpenWithXdgOpen("-h"));
}

}  // namespace
