// tessvale-webview: the game's in-app web view on the desktop. A window with one WebKitGTK view,
// driven by the game over standard input and output, one JSON object per line:
//   in:  {"cmd":"load","url":...} {"cmd":"show"} {"cmd":"hide"} {"cmd":"title","text":...}
//        {"cmd":"margins","left":..,"top":..,"right":..,"bottom":..} {"cmd":"quit"}
//   out: {"event":"ready"} {"event":"loaded","url":...} {"event":"error","text":...}
//        {"event":"message","text":...} {"event":"closed"} {"event":"unavailable","text":...}
// GTK runs its own loop here, never in the game's. Only http and https pages are loaded or
// navigated to; a page's scripts reach the game through window.webkit.messageHandlers.tessvale.
// The program ends when told to, or when the game's end of the pipe closes.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

namespace {

struct App {
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    std::string input;
    int baseWidth = 1280;
    int baseHeight = 720;
};

void Send(const nlohmann::json& event) {
    const std::string line = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() || std::fflush(stdout) != 0) gtk_main_quit();
}

bool IsWebAddress(const std::string& url) {
    const std::string lower = g_ascii_strdown(url.substr(0, 8).c_str(), -1);
    const std::size_t rest = lower.rfind("https://", 0) == 0 ? 8 : lower.rfind("http://", 0) == 0 ? 7 : 0;
    if (rest == 0 || rest >= url.size() || url[rest] == '/') return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    return true;
}

void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    const gchar* uri = webkit_web_view_get_uri(view);
    Send({{"event", "loaded"}, {"url", uri ? uri : ""}});
}

gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer) {
    Send({{"event", "error"},
          {"text",
           std::string(error && error->message ? error->message : "load failed") + " (" + (uri ? uri : "") + ")"}});
    return FALSE;
}

// Navigation stays on http and https: a page cannot make the view open a file or a scheme.
gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitURIRequest* request =
        webkit_navigation_action_get_request(webkit_navigation_policy_decision_get_navigation_action(navigation));
    const gchar* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    const std::string address = uri ? uri : "";
    if (IsWebAddress(address) || address == "about:blank") return FALSE;
    webkit_policy_decision_ignore(decision);
    Send({{"event", "error"}, {"text", "navigation refused: not a web address"}});
    return TRUE;
}

void OnScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    gchar* text = value ? jsc_value_to_string(value) : nullptr;
    Send({{"event", "message"}, {"text", text ? text : ""}});
    g_free(text);
}

gboolean OnDelete(GtkWidget* window, GdkEvent*, gpointer) {
    gtk_widget_hide(window);
    Send({{"event", "closed"}});
    return TRUE;  // kept for the next page
}

void Handle(App& app, const std::string& line) {
    const nlohmann::json command = nlohmann::json::parse(line, nullptr, false);
    if (!command.is_object()) return;
    const std::string cmd = command.value("cmd", "");
    if (cmd == "load") {
        const std::string url = command.value("url", "");
        if (IsWebAddress(url))
            webkit_web_view_load_uri(app.view, url.c_str());
        else
            Send({{"event", "error"}, {"text", "not a web address; not loaded"}});
    } else if (cmd == "show") {
        gtk_widget_show_all(app.window);
        gtk_window_present(GTK_WINDOW(app.window));
    } else if (cmd == "hide") {
        gtk_widget_hide(app.window);
    } else if (cmd == "title") {
        gtk_window_set_title(GTK_WINDOW(app.window), command.value("text", "").c_str());
    } else if (cmd == "margins") {
        // The view is a window of its own: the insets place and shrink it as they would the view
        // on a phone, so the game's header bar (title, close button) stays in sight above it.
        const int left = command.value("left", 0), top = command.value("top", 0);
        const int width = std::max(320, app.baseWidth - left - command.value("right", 0));
        const int height = std::max(240, app.baseHeight - top - command.value("bottom", 0));
        gtk_window_resize(GTK_WINDOW(app.window), width, height);
        gtk_window_move(GTK_WINDOW(app.window), left, top);
    } else if (cmd == "quit") {
        gtk_main_quit();
    }
}

gboolean OnInput(GIOChannel* channel, GIOCondition condition, gpointer data) {
    App& app = *static_cast<App*>(data);
    if (condition & G_IO_IN) {
        char buffer[4096];
        gsize got = 0;
        const GIOStatus status = g_io_channel_read_chars(channel, buffer, sizeof buffer, &got, nullptr);
        if (got > 0) {
            app.input.append(buffer, got);
            std::size_t start = 0;
            for (std::size_t end; (end = app.input.find('\n', start)) != std::string::npos; start = end + 1)
                Handle(app, app.input.substr(start, end - start));
            app.input.erase(0, start);
            if (app.input.size() > (1u << 20)) app.input.clear();
        }
        if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) {
            gtk_main_quit();
            return FALSE;
        }
        return TRUE;
    }
    gtk_main_quit();  // the game's end closed
    return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    if (!gtk_init_check(&argc, &argv)) {
        Send({{"event", "unavailable"}, {"text", "no display for a window"}});
        return 1;
    }
    App app;
    app.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(app.window), app.baseWidth, app.baseHeight);
    gtk_window_set_title(GTK_WINDOW(app.window), "Tessvale");
    gtk_window_set_keep_above(GTK_WINDOW(app.window), TRUE);  // over the game while it shows

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    g_signal_connect(content, "script-message-received::tessvale", G_CALLBACK(OnScriptMessage), nullptr);
    webkit_user_content_manager_register_script_message_handler(content, "tessvale");
    app.view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(content));
    g_signal_connect(app.view, "load-changed", G_CALLBACK(OnLoadChanged), nullptr);
    g_signal_connect(app.view, "load-failed", G_CALLBACK(OnLoadFailed), nullptr);
    g_signal_connect(app.view, "decide-policy", G_CALLBACK(OnDecidePolicy), nullptr);
    g_signal_connect(app.window, "delete-event", G_CALLBACK(OnDelete), nullptr);
    gtk_container_add(GTK_CONTAINER(app.window), GTK_WIDGET(app.view));

    GIOChannel* in = g_io_channel_unix_new(0);
    g_io_channel_set_encoding(in, nullptr, nullptr);
    g_io_channel_set_flags(in, GIOFlags(g_io_channel_get_flags(in) | G_IO_FLAG_NONBLOCK), nullptr);
    g_io_add_watch(in, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), OnInput, &app);

    Send({{"event", "ready"}});
    gtk_main();
    return 0;
}
