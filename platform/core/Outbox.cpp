/*
 * Stores each mail as a text file in a folder. Write creates the folder, builds a unique name from
 * the time, writes a hidden partial file and renames it, so a reader of .eml files never meets
 * half a mail.
 */
#include "platform/core/Outbox.h"

#include <ctime>
#include <fstream>
#include <stdexcept>

#include "platform/core/Crypto.h"

namespace devplatform {
namespace {

std::tm UtcTime(std::int64_t seconds) {
    const std::time_t time = std::time_t(seconds);
    std::tm utc{};
    gmtime_r(&time, &utc);
    return utc;
}

// Keeps header lines single: any CR or LF becomes a space.
std::string OneLine(std::string text) {
    // Without this, a line break in a recipient or subject could start a header of its own;
    // "a\r\nb" becomes "a  b".
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

}  // namespace

std::string IsoTime(std::int64_t seconds) {
    const std::tm utc = UtcTime(seconds);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

Outbox::Outbox(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path Outbox::Write(const Mail& mail, const std::string& kind, std::int64_t now) {
    std::error_code error;
    // An existing folder is no error.
    std::filesystem::create_directories(folder_, error);
    if (error) throw std::runtime_error("cannot create the outbox " + folder_.string() + ": " + error.message());

    const std::tm utc = UtcTime(now);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    char date[64];
    std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S +0000", &utc);
    // The counter separates mails of the same second within this object; the random part separates
    // those of other processes or after a restart, when the counter begins again.
    const std::string name = std::string(stamp) + "-" + std::to_string(++sequence_) + "-" + RandomHex(3) + "-" + kind;
    std::filesystem::path file = folder_ / (name + ".eml");
    const std::filesystem::path partial = folder_ / ("." + name + ".partial");

    {
        // The inner block closes the stream before the rename.
        std::ofstream out(partial, std::ios::binary);
        out << "From: Tessvale Platform <no-reply@platform.tessvale.test>\r\n"
            << "To: " << OneLine(mail.to) << "\r\n"
            << "Subject: " << OneLine(mail.subject) << "\r\n"
            << "Date: " << date << "\r\n"
            << "MIME-Version: 1.0\r\n"
            << "Content-Type: text/plain; charset=utf-8\r\n"
            << "\r\n"
            << mail.body;
        // Also catches a file that could not be opened, because the stream stays in its failed
        // state.
        if (!out.flush()) throw std::runtime_error("cannot write " + partial.string());
    }
    std::filesystem::rename(partial, file, error);
    if (error) {
        std::filesystem::remove(partial, error);
        throw std::runtime_error("cannot move the mail into the outbox: " + error.message());
    }
    return file;
}

}  // namespace devplatform
