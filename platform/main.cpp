// tessvale-platform: the platform's REST service, its pages and pictures, on one machine.
//
//   tessvale-platform [--data-dir DIR] serve [--address A] [--port P] [--public-url URL]
//                                            [--write-game-settings [--game-settings FILE]]
//   tessvale-platform [--data-dir DIR] add-account EMAIL [--first-name F] [--last-name L] [--zip Z]
//   tessvale-platform [--data-dir DIR] events [--player EMAIL] [--name EVENT] [--limit N]
//
// Passwords are read from the terminal (not echoed) or from standard input, never from the
// command line.

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "platform/core/Crypto.h"
#include "platform/core/GameSettings.h"
#include "platform/core/HttpFront.h"
#include "platform/core/Log.h"
#include "platform/core/Outbox.h"
#include "platform/core/Pictures.h"
#include "platform/core/PlatformService.h"
#include "platform/core/Settings.h"
#include "platform/core/SqliteStore.h"
#include "platform/core/Validation.h"

using namespace devplatform;

namespace {

constexpr const char* kDemoEmail = "demo@tessvale.test";

// One line from standard input without echo when it is a terminal.
std::optional<std::string> ReadSecretLine(const char* prompt) {
    const bool terminal = ::isatty(STDIN_FILENO);
    termios saved{};
    // The prompt goes to stderr, which keeps it out of redirected output. Piped input gets no
    // prompt and no terminal calls, since there are no terminal settings to change.
    if (terminal) {
        std::fprintf(stderr, "%s", prompt);
        std::fflush(stderr);
        ::tcgetattr(STDIN_FILENO, &saved);
        // Starts from the saved settings so that only echo changes; line editing such as backspace
        // keeps working, and the same saved copy restores the terminal after the read.
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    const bool got = bool(std::getline(std::cin, line));
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        // The Enter key was not echoed either, so the cursor is still on the prompt's line.
        std::fprintf(stderr, "\n");
    }
    // Nullopt means that input ended before anything was read. A bare Enter gives "" instead, and
    // a last line without a newline still counts.
    if (!got) return std::nullopt;
    // getline removes only the newline, so a piped line with a CRLF ending would otherwise leave a
    // carriage return as part of the password.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// The store holds mutexes and cannot be moved; keeping it behind a pointer lets this struct be
// moved into the optional that OpenPlatform returns, while the store stays at one address.
// Services made here are handed the pointed-to objects, so keep the Platform alive longer than
// them.
struct Platform {
    PlatformSettings settings;
    std::unique_ptr<SqliteStore> store;
    std::unique_ptr<PasswordHasher> hasher;
    std::unique_ptr<Outbox> outbox;
    std::filesystem::path dataFolder;

    PlatformService Service(int port) { return PlatformService(*store, *hasher, *outbox, settings.Service(port)); }
};

// Start-up runs in steps: cryptography, then settings, then the store, whose password hasher takes
// its cost from those settings. A failed step is logged here and gives nullopt, so the caller only
// has to choose an exit code. Of the exceptions, only StoreError is turned into nullopt.
std::optional<Platform> OpenPlatform(const std::filesystem::path& dataFolder) {
    if (!InitCrypto()) {
        log::Error("libsodium could not start (no source of randomness)");
        return std::nullopt;
    }
    std::string error;
    auto settings = LoadOrCreateSettings(dataFolder, error);
    if (!settings) {
        log::Error(error);
        return std::nullopt;
    }
    try {
        Platform platform{*settings, std::make_unique<SqliteStore>(dataFolder / "platform.db"),
                          std::make_unique<PasswordHasher>(settings->passwordCost),
                          std::make_unique<Outbox>(dataFolder / "outbox"), dataFolder};
        return platform;
    } catch (const StoreError& e) {
        log::Error(std::string("cannot open the store: ") + e.what());
        return std::nullopt;
    }
}

// Exit codes: 2 when no usable password was entered, 1 when the service refuses the account, 0
// when it was created. Nothing is written before the password has been read and, on a terminal,
// confirmed.
int AddAccount(Platform& platform, const PlatformService::NewAccountRequest& base) {
    PlatformService service = platform.Service(platform.settings.port);
    auto password = ReadSecretLine("Password for the new account: ");
    if (!password) {
        std::fprintf(stderr, "No password given (standard input ended).\n");
        return 2;
    }
    // Typing is invisible on a terminal, so a slip would go unnoticed without a second entry.
    // Piped input supplies the password just once.
    if (::isatty(STDIN_FILENO)) {
        const auto again = ReadSecretLine("The same password again: ");
        if (!again || *again != *password) {
            std::fprintf(stderr, "The passwords differ; nothing changed.\n");
            return 2;
        }
    }
    PlatformService::NewAccountRequest request = base;
    request.password = *password;
    const auto created = service.CreateAccount(request);
    if (created.outcome != PlatformService::CreateOutcome::Created) {
        std::fprintf(stderr, "Account not created: %s.\n", created.reason.c_str());
        return 1;
    }
    std::printf("Account created: %s (player %s)\n", NormaliseEmail(request.email).c_str(), created.trid.c_str());
    return 0;
}

int ListEvents(Platform& platform, const EventFilter& filter) {
    const auto events = platform.store->ListEvents(filter);
    // The store returns newest first so that the limit keeps the latest events; walking backwards
    // restores time order. With a limit of 2 and events at 10, 20 and 30, the store gives 30, 20
    // and this prints 20, 30.
    for (auto it = events.rbegin(); it != events.rend(); ++it)  // oldest of the selection first
        std::printf("%s  %-28s %-22s %-20s %s\n", IsoTime(it->receivedAt).c_str(), it->email.c_str(), it->game.c_str(),
                    it->name.c_str(), it->dataJson.c_str());
    if (events.empty()) std::printf("No events.\n");
    return 0;
}

// Acts only on a store with no accounts at all, so running add-account before the first serve
// means no demo account appears. A failure is logged and the server still starts.
void EnsureDemoAccount(Platform& platform, PlatformService& service) {
    if (platform.store->CountAccounts() != 0) return;
    const std::string password = NewPassword();
    const auto created = service.CreateAccount({kDemoEmail, password, "Demo", "Player", "10001"});
    if (created.outcome != PlatformService::CreateOutcome::Created) {
        log::Error("the demo account could not be created: " + created.reason);
        return;
    }
    // Shown this once, on the terminal only (never in the request log).
    std::printf(
        "\nA demo account was created (this password is shown only now):\n"
        "    e-mail:   %s\n    password: %s\n\n",
        kDemoEmail, password.c_str());
}

// Command-line values override the loaded settings in memory for this run. The order matters:
// signals are blocked before the server exists, the port is bound before the public URL is worked
// out, and the URL is set before requests are served. Returns 1 if binding fails, otherwise 0
// after a stop signal.
int Serve(Platform& platform, const std::string& address, int port, const std::string& publicUrl, unsigned workers,
          bool writeGameSettings, const std::string& gameSettingsFile) {
    PlatformSettings& settings = platform.settings;
    // Empty text, a negative port and zero workers mean "not given" and leave the loaded setting
    // in place.
    if (!address.empty()) settings.address = address;
    if (port >= 0) settings.port = port;  // 0: any free port (the line below names it)
    if (!publicUrl.empty()) settings.publicUrl = publicUrl;
    if (workers > 0) settings.workers = workers;

    // Signals are taken by this thread alone (sigwait below); the server's threads inherit the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Must come before any server thread starts: a thread without this mask could receive Ctrl+C,
    // and the default action would end the process without reaching Stop(). A signal that arrives
    // during start-up stays pending until sigwait takes it.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    // Pictures and service are declared before the server that is given them, so they are
    // destroyed after it.
    PictureLibrary pictures;
    PlatformService service = platform.Service(settings.port);
    EnsureDemoAccount(platform, service);
    PlatformServer server(service, pictures,
                          ServerOptions{settings.address, settings.port, settings.apiKey, settings.maxBodyBytes,
                                        settings.workers, 5, true});
    if (!server.Bind()) return 1;
    // With --port 0, settings.port is still 0 here, while server.port() names the port bound, so
    // the URL has to be built from the latter.
    const std::string url = settings.EffectivePublicUrl(server.port());
    service.SetPublicUrl(url);  // the port may have been chosen just now
    server.Serve();
    const auto gameSettings = GameSettingsFor(url, settings.apiKey);
    std::printf("Tessvale platform on %s (data in %s)\n", url.c_str(), platform.dataFolder.c_str());
    if (writeGameSettings) {
        const std::filesystem::path file =
            gameSettingsFile.empty() ? DefaultGameSettingsFile() : std::filesystem::path(gameSettingsFile);
        std::string error;
        // A failed write is only reported; the platform keeps serving.
        if (WriteGameSettings(file, gameSettings, error))
            std::printf("The game's settings now point here: %s\nStart the game beside this (make play).\n",
                        file.c_str());
        else
            std::printf("Could not write the game's settings (%s).\n", error.c_str());
    }
    if (!writeGameSettings)
        std::printf("Start the game with these settings:\n  %s make play\n", GameSettingsLine(gameSettings).c_str());
    std::printf("Pages: %s/signup  %s/games   Outbox: %s   Stop with Ctrl+C.\n", url.c_str(), url.c_str(),
                platform.outbox->folder().c_str());
    // Output sent to a pipe or file is held in a buffer, so without this flush the lines above
    // could stay unseen for as long as sigwait blocks.
    std::fflush(stdout);

    int signal = 0;
    sigwait(&signals, &signal);
    log::Info("stopping");
    server.Stop();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"The Tessvale platform service on this machine: accounts, badges, events, ads and pages."};
    std::string dataDir;
    app.add_option("--data-dir", dataDir, "Data folder (default: $XDG_DATA_HOME/tessvale-platform)");

    auto* serve = app.add_subcommand("serve", "Serve the platform (the default)");
    std::string address, publicUrl, gameSettingsFile;
    // -1 stands for "not given" because 0 is a valid choice, asking for any free port.
    int port = -1;
    unsigned workers = 0;
    bool writeGameSettings = false;
    serve->add_option("--address", address, "Address to listen on (default 127.0.0.1; 0.0.0.0 for every one)");
    serve->add_option("--port", port, "Port (default 8475, or the data folder's settings; 0 = any free one)");
    serve->add_option("--public-url", publicUrl, "Base of the addresses in answers (default http://<address>:<port>)");
    serve->add_option("--workers", workers, "Threads serving requests (default 32)");
    serve->add_flag("--write-game-settings", writeGameSettings, "Point the game's settings file at this service");
    serve->add_option("--game-settings", gameSettingsFile, "The game's settings file to write");

    auto* add = app.add_subcommand("add-account", "Create an account; the password is read from the terminal");
    // Options are bound to these fields by reference and filled in during parsing, so they must
    // live until then. The password is left out because AddAccount reads it separately.
    PlatformService::NewAccountRequest account;
    add->add_option("email", account.email, "E-mail address")->required();
    add->add_option("--first-name", account.firstName, "First name");
    add->add_option("--last-name", account.lastName, "Last name");
    add->add_option("--zip", account.zipCode, "Zip code");

    auto* events = app.add_subcommand("events", "List the events players' games sent, newest last");
    EventFilter filter;
    events->add_option("--player", filter.email, "Only this player's (e-mail address)");
    events->add_option("--name", filter.name, "Only events of this name (scoreUpdate, appOpened, ...)");
    events->add_option("--limit", filter.limit, "At most this many (default 100)");

    // No subcommand is allowed too: neither add nor events is then parsed, and control falls
    // through to Serve with its "not given" values.
    app.require_subcommand(0, 1);
    // This macro returns from main on --help or a bad argument, so neither case opens or creates
    // anything in the data folder.
    CLI11_PARSE(app, argc, argv);

    auto platform = OpenPlatform(dataDir.empty() ? DefaultDataFolder() : std::filesystem::path(dataDir));
    if (!platform) return 1;
    if (add->parsed()) return AddAccount(*platform, account);
    if (events->parsed()) {
        // Stored addresses are trimmed and lower-cased, so the filter needs the same form to
        // match. An absent --player stays "", which selects every player.
        filter.email = NormaliseEmail(filter.email);
        return ListEvents(*platform, filter);
    }
    return Serve(*platform, address, port, publicUrl, workers, writeGameSettings, gameSettingsFile);
}
