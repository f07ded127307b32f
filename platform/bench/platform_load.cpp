// Load run of the platform service: N clients in parallel, each signing in and then sending an
// event, over keep-alive HTTP connections to a server in this process on a free loopback port.
// Reports errors, throughput, latency percentiles and the process's resident memory over the
// run. Not part of the test suite: `make platform-bench`.
//
//   tessvale-platform-bench [--iterations 10000] [--clients 16] [--argon-ops 2] [--argon-mem-kib 65536]

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Crypto.h"
#include "platform/core/HttpFront.h"
#include "platform/core/Outbox.h"
#include "platform/core/Pictures.h"
#include "platform/core/PlatformService.h"
#include "platform/core/SqliteStore.h"

using namespace devplatform;
using Steady = std::chrono::steady_clock;

namespace {

// Reads one memory figure of this process from the Linux status file. A line such as "VmRSS:  5120
// kB" gives 5120, because atol skips the blanks and stops at the unit. Returns -1 when the file or
// the field is not there.
long ResidentKiB(const char* field = "VmRSS:") {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return -1;
}

// Takes the values by copy, since it sorts them. The index is p percent of the count, cut to a
// whole number: with 200 values p99 is index 198, and p100 would be 200, so it is held at the last
// index, 199. No values give 0.
double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p / 100.0 * double(values.size())))];
}

}  // namespace

int main(int argc, char** argv) {
    int iterations = 10000, clients = 16;
    PasswordCost cost;  // production cost unless told otherwise
    // Options come as name and value pairs, hence the step of two; the bound makes sure that
    // argv[i + 1] is a real argument.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const long value = std::atol(argv[i + 1]);
        if (name == "--iterations")
            iterations = int(value);
        else if (name == "--clients")
            clients = int(value);
        else if (name == "--argon-ops")
            cost.opsLimit = std::uint64_t(value);
        else if (name == "--argon-mem-kib")
            cost.memLimit = std::size_t(value) * 1024;
        else {
            std::fprintf(stderr, "unknown option %s\n", name.c_str());
            return 2;
        }
    }
    // Must come before the first hash or random token, as both go through libsodium.
    if (!InitCrypto()) return 1;

    // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the path
    // is taken from the string only afterwards.
    std::string folderTemplate = (std::filesystem::temp_directory_path() / "tessvale-platform-bench-XXXXXX").string();
    if (!::mkdtemp(folderTemplate.data())) return 1;
    const std::filesystem::path folder = folderTemplate;
    // Lives outside the block below because the block's end closes the server, the service and the
    // store before the folder that holds their files is removed.
    int status = 0;
    {
        SqliteStore store(folder / "platform.db");
        // No concurrency is given, so at most four hashes run at once. With 16 clients, sign-in
        // times can therefore include the wait for a free slot.
        PasswordHasher hasher(cost);
        Outbox outbox(folder / "outbox");
        PictureLibrary pictures;
        PlatformService service(store, hasher, outbox, ServiceOptions{.publicUrl = "http://127.0.0.1"});
        // Port 0 lets the system pick a free one; the clients ask server.port() for it once Start
        // has succeeded.
        PlatformServer server(
            service, pictures,
            ServerOptions{"127.0.0.1", 0, "bench-api-key-0123456789", std::size_t{64} * 1024, 32, 1, false});
        if (!server.Start()) return 1;

        const std::string password = "bench-password-1";
        // One account per client, made before the clock starts, so that hashing these passwords
        // does not count in the throughput.
        for (int c = 0; c < clients; ++c)
            service.CreateAccount({"player" + std::to_string(c) + "@bench.test", password, "Bench", "Player", "10001"});

        std::atomic<int> next{0}, errors{0}, done{0};
        std::mutex latencyMutex;
        std::vector<double> signInMs, eventMs;
        std::atomic<bool> running{true};
        std::vector<long> rssSamples;
        // Taken after the accounts exist and before any client runs, as the baseline for the later
        // figures.
        const long rssBefore = ResidentKiB();
        // Samples memory four times a second. Only this thread touches rssSamples until it is
        // joined, so the vector needs no lock.
        std::thread monitor([&] {
            while (running) {
                rssSamples.push_back(ResidentKiB());
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
            }
        });

        const auto start = Steady::now();
        std::vector<std::thread> threads;
        threads.reserve(size_t(clients));
        for (int c = 0; c < clients; ++c) {
            // The client number is captured by value: the loop variable moves on while the thread
            // is still starting. Everything else is shared by reference and outlives the threads,
            // which are joined below.
            threads.emplace_back([&, c] {
                httplib::Client client("127.0.0.1", server.port());
                client.set_keep_alive(true);
                client.set_tcp_nodelay(true);    // as the game's HTTP client does
                client.set_read_timeout(30, 0);  // the game's time-out
                const httplib::Headers headers{{"x-api-key", "bench-api-key-0123456789"}};
                const std::string email = "player" + std::to_string(c) + "@bench.test";
                bool registered = false;
                std::vector<double> mySignIns, myEvents;
                // Sends one request and returns its answer, or a null value when the answer is
                // missing, malformed or has another code than expected. The time is recorded
                // either way, so failed calls count in the percentiles too.
                auto call = [&](const std::string& path, const nlohmann::json& body, int expected,
                                std::vector<double>& times) -> nlohmann::json {
                    const auto t0 = Steady::now();
                    auto res = client.Post(path.c_str(), headers, body.dump(), "application/json");
                    times.push_back(std::chrono::duration<double, std::milli>(Steady::now() - t0).count());
                    // Parsing runs with exceptions off, so broken JSON gives a discarded value,
                    // which fails the is_object test below. That test has to come first, because
                    // value() throws on anything but an object.
                    nlohmann::json answer =
                        res && res->status == 200 ? nlohmann::json::parse(res->body, nullptr, false) : nlohmann::json();
                    const bool good = answer.is_object() && answer.value("code", 0) == expected;
                    if (!good) {
                        // The counter is shared by all clients, so only the first five failures of
                        // the whole run are printed; later ones are just counted.
                        if (errors++ < 5)
                            std::fprintf(stderr, "%s: %s\n", path.c_str(), res ? res->body.c_str() : "no answer");
                        return nlohmann::json();
                    }
                    return answer;
                };
                // The clients draw from one atomic counter, so each iteration is done once and a
                // faster client does more of them. With 10000 iterations the numbers 0 to 9999
                // pass the test.
                while (next++ < iterations) {
                    const auto login =
                        call("/trellans/login", {{"email", email}, {"password", password}}, 10500, mySignIns);
                    // A failed sign-in uses up its iteration: no event follows, since there is no
                    // token to send.
                    if (login.is_null()) continue;
                    const std::string token = login["data"]["accessToken"];
                    // Each client registers the game until it has succeeded once. These times go
                    // into a throwaway list, so registration counts neither in the latencies nor
                    // in the number of requests.
                    if (!registered) {
                        std::vector<double> ignored;
                        registered = !call("/trellans/registergame",
                                           {{"accessToken", token}, {"game", "orvanegames.tessvale"}}, 10700, ignored)
                                          .is_null();
                    }
                    call("/trellans/event",
                         {{"accessToken", token},
                          {"game", "orvanegames.tessvale"},
                          {"events",
                           {{{"event", "scoreUpdate"}, {"data", {{"rating", "great"}}}},
                            {{"event", "bronzeBadgeChange"}, {"data", {{"bronzeBadgeCompleted", true}}}}}}},
                         10800, myEvents);
                    ++done;
                }
                // Results are merged once, at the thread's end, so that the clients do not wait on
                // this lock while they are being timed.
                std::lock_guard lock(latencyMutex);
                signInMs.insert(signInMs.end(), mySignIns.begin(), mySignIns.end());
                eventMs.insert(eventMs.end(), myEvents.begin(), myEvents.end());
            });
        }
        for (auto& thread : threads) thread.join();
        // Read before the monitor is stopped, as joining it can take up to one 250 ms sleep that
        // would lower the throughput.
        const double seconds = std::chrono::duration<double>(Steady::now() - start).count();
        running = false;
        monitor.join();
        server.Stop();

        const size_t requests = signInMs.size() + eventMs.size();
        long rssMin = rssSamples.empty() ? 0 : rssSamples.front(), rssMax = rssMin;
        // Memory after the first tenth of the run, when the pools and caches have filled.
        for (size_t i = rssSamples.size() / 10; i < rssSamples.size(); ++i) {
            rssMin = std::min(rssMin, rssSamples[i]);
            rssMax = std::max(rssMax, rssSamples[i]);
        }
        std::printf("platform load: %d sign-ins + events from %d clients, Argon2id ops %llu mem %zu KiB\n", iterations,
                    clients, (unsigned long long)cost.opsLimit, cost.memLimit / 1024);
        std::printf("  errors          %d\n", errors.load());
        std::printf("  requests        %zu in %.2f s: %.0f requests/s, %.1f sign-ins/s\n", requests, seconds,
                    double(requests) / seconds, double(signInMs.size()) / seconds);
        std::printf("  sign-in ms      p50 %.2f  p99 %.2f  max %.2f\n", Percentile(signInMs, 50),
                    Percentile(signInMs, 99), Percentile(signInMs, 100));
        std::printf("  event ms        p50 %.2f  p99 %.2f  max %.2f\n", Percentile(eventMs, 50),
                    Percentile(eventMs, 99), Percentile(eventMs, 100));
        // VmHWM is the kernel's own high-water mark, so it also catches peaks that fall between
        // two samples.
        std::printf("  resident KiB    before %ld, during run (after the first tenth) %ld..%ld, peak %ld\n", rssBefore,
                    rssMin, rssMax, ResidentKiB("VmHWM:"));
        std::printf("  store           %zu connections opened\n", store.ConnectionCount());
        // One failed call is enough for exit status 1, so a script can tell a bad run without
        // reading the report.
        status = errors.load() == 0 ? 0 : 1;
    }
    // With an error code the removal does not throw, and a folder left behind does not change the
    // exit status.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return status;
}
