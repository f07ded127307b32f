/*
 * Converts terrain records to and from XML level files. Read checks the file's size, loads it and
 * hands the text to Parse, which takes the result of ScanWriterLayout if there is one and
 * otherwise builds a pugixml document in ParseDocument. Write checks the one free-text field, then
 * puts the output of Serialize on disk atomically. Failures come back as an empty optional or
 * false with a message in error, and Read and Write add the path to it. Absent and empty arrays
 * stay distinct in both directions.
 */
#include "terrain/TerrainFile.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "engine/core/AtomicFile.h"
#include "terrain/TerrainFileValues.h"

namespace TerrainFile {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
// Opens the root element that the last line of Serialize closes.
constexpr std::string_view kHeader =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<TerrainData xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n";

// ---- characters XML 1.0 allows ----

// Char ::= #x9 | #xA | #xD | [#x20-#xD7FF] | [#xE000-#xFFFD] | [#x10000-#x10FFFF]
bool XmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Decodes one UTF-8 sequence at `at` strictly (no overlong forms, no surrogates); false when
// the bytes are not UTF-8.
bool DecodeUtf8(std::string_view text, size_t& at, char32_t& c) {
    // char may be signed, and then bytes from 0x80 up would be negative and fail the comparisons
    // below.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    // The caller must make sure that at is inside the text. On failure at stays where it was.
    const unsigned char lead = byte(at);
    size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        c = lead;
        ++at;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        // The lead byte gives the length and the top bits of the character; minimum is the
        // smallest character that needs this length. For C3 A9, c starts as 3 and becomes 3 × 64 +
        // 0x29 = 0xE9.
        length = 2, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, minimum = 0x10000;
    } else {
        return false;
    }
    // A sequence cut off by the end of the text must fail before its missing bytes are read.
    if (at + length > text.size()) return false;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return false;
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    // C0 80 decodes to 0, below the minimum of 0x80, so this overlong form is refused here.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    at += length;
    return true;
}

// The one-byte characters XML allows: tab, line feed, carriage return and 0x20–0x7F.
constexpr std::array<bool, 256> kPlainAscii = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) plain[size_t(c)] = true;
    plain['\t'] = plain['\n'] = plain['\r'] = true;
    return plain;
}();

}  // namespace

std::optional<std::string> ForbiddenCharacter(std::string_view text) {
    // Taking 0x20 from each byte sets the high bit of a byte below a space: a tab gives 0x09 -
    // 0x20 = 0xE9. Borrows can spill into a neighbouring byte, but they start at a byte that
    // already fails the test, so a good block is never rejected. All eight bytes are tested alike,
    // so the machine's byte order does not matter.
    constexpr uint64_t kHigh = 0x8080808080808080u, kSpaces = 0x2020202020202020u;
    for (size_t at = 0; at < text.size();) {
        // Eight printable ASCII bytes at a time (no high bit, none below a space): most of a file.
        uint64_t word = 0;
        // memcpy reads the eight bytes at any alignment. The last bytes, when fewer than eight
        // remain, take the single-byte path.
        if (at + 8 <= text.size()) std::memcpy(&word, text.data() + at, 8);
        if (at + 8 <= text.size() && ((word | ((word - kSpaces) & ~word)) & kHigh) == 0) {
            at += 8;
            continue;
        }
        // A block holding a tab or line break ends up here and moves on one byte, after which the
        // eight-byte test is tried again.
        if (kPlainAscii[static_cast<unsigned char>(text[at])]) {
            ++at;
            continue;
        }
        // What remains is a control character or a byte from 0x80 up. A control character such as
        // 0x01 decodes as itself and is then refused by XmlChar.
        char32_t c = 0;
        if (!DecodeUtf8(text, at, c)) return std::string("bytes that are not UTF-8 (or a lone surrogate)");
        if (!XmlChar(c)) return fmt::format("the character U+{:04X}, which XML 1.0 does not allow", uint32_t(c));
    }
    return std::nullopt;
}

namespace {

// The first forbidden character anywhere in the document's names, texts and attributes.
std::optional<std::string> ForbiddenCharacterIn(const pugi::xml_document& doc) {
    // Keeps the first problem found; returning false from for_each ends the walk.
    struct Walker : pugi::xml_tree_walker {
        std::optional<std::string> problem;
        void Check(std::string_view text, std::string_view what, std::string_view element) {
            if (problem) return;
            if (auto bad = ForbiddenCharacter(text)) problem = fmt::format("{} of <{}> holds {}", what, element, *bad);
        }
        bool for_each(pugi::xml_node& node) override {
            // Text nodes have no name of their own, so the message names the element around them.
            const std::string_view element = node.type() == pugi::node_element ? node.name() : node.parent().name();
            Check(node.name(), "a name", element);
            Check(node.value(), "the text", element);
            for (const pugi::xml_attribute& a : node.attributes()) {
                Check(a.name(), "an attribute name", element);
                Check(a.value(), "an attribute", element);
            }
            return !problem;
        }
    } walker;
    // traverse is not const in pugixml, but this walker only reads.
    const_cast<pugi::xml_document&>(doc).traverse(walker);
    return walker.problem;
}

// ---- reading ----

// Field readers: false with `error` set when the text is not a value of the type.
bool ReadInt(const pugi::xml_node& node, const char* name, int32_t& out, std::string& error) {
    if (ParseIntText(node.text().get(), out)) return true;
    error = fmt::format("element <{}>: '{}' is not a 32-bit integer", name, node.text().get());
    return false;
}

bool ReadFloat(const pugi::xml_node& node, const char* name, float& out, std::string& error) {
    if (ParseFloatText(node.text().get(), out)) return true;
    error = fmt::format("element <{}>: '{}' is not a number", name, node.text().get());
    return false;
}

bool ReadBool(const pugi::xml_node& node, const char* name, bool& out, std::string& error) {
    if (ParseBoolText(node.text().get(), out)) return true;
    error = fmt::format("element <{}>: '{}' is not true or false", name, node.text().get());
    return false;
}

bool ReadVector(const pugi::xml_node& node, const char* name, engine::Vector3& out, std::string& error) {
    // Components without an element stay 0, children with other names are ignored, and a repeated
    // component takes its last value.
    out = {};
    // Makes errors name the whole path, such as originPoint/x.
    const std::string prefix = std::string(name) + "/";
    for (pugi::xml_node child : node.children()) {
        const std::string_view n = child.name();
        float* target = n == "x" ? &out.x : n == "y" ? &out.y : n == "z" ? &out.z : nullptr;
        if (target && !ReadFloat(child, (prefix + child.name()).c_str(), *target, error)) return false;
    }
    return true;
}

bool ReadBoolArray(const pugi::xml_node& node, const char* name, std::vector<bool>& out, std::string& error) {
    out.clear();
    const std::string itemName = std::string(name) + "/boolean";
    // Children with other names are skipped. An element without items leaves an empty array, which
    // still counts as present.
    for (pugi::xml_node child : node.children("boolean")) {
        // A separate bool is needed because an element of vector<bool> cannot be bound to a bool
        // reference.
        bool value = false;
        if (!ReadBool(child, itemName.c_str(), value, error)) return false;
        out.push_back(value);
    }
    return true;
}

bool ReadVectorArray(const pugi::xml_node& node, const char* name, std::vector<engine::Vector3>& out,
                     std::string& error) {
    out.clear();
    const std::string itemName = std::string(name) + "/Vector3";
    for (pugi::xml_node child : node.children("Vector3")) {
        // The item is added first and filled in place. A failure leaves a half-read item behind,
        // but ParseDocument then discards the whole record.
        out.emplace_back();
        if (!ReadVector(child, itemName.c_str(), out.back(), error)) return false;
    }
    return true;
}

// ---- writing ----

void AppendEscaped(std::string& out, std::string_view text) {
    // A single pass over the source, so the ampersands of the added references are not escaped
    // again. Quotes stay as they are, which suits element text but not attribute values.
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
            case '\r':
                // A raw carriage return would be turned into a line feed by an XML parser; a
                // character reference survives reading.
                out += "&#xD;";
                break;
            default:
                out += c;
        }
    }
}

void AppendBoolArray(std::string& out, const char* name, const std::optional<std::vector<bool>>& values) {
    // An absent array writes nothing and an empty one writes an empty element, so ParseDocument
    // can tell them apart.
    if (!values) return;
    if (values->empty()) {
        out += fmt::format("  <{} />\n", name);
        return;
    }
    out += fmt::format("  <{}>\n", name);
    for (bool v : *values) out += v ? "    <boolean>true</boolean>\n" : "    <boolean>false</boolean>\n";
    out += fmt::format("  </{}>\n", name);
}

// The value is not escaped; callers pass formatted numbers.
void AppendScalar(std::string& out, const char* name, std::string_view value) {
    out += "  <";
    out += name;
    out += '>';
    out += value;
    out += "</";
    out += name;
    out += ">\n";
}

void AppendVectorBody(std::string& out, const engine::Vector3& v, std::string_view indent) {
    out += fmt::format("{0}<x>{1}</x>\n{0}<y>{2}</y>\n{0}<z>{3}</z>\n", indent, FormatFloat(v.x), FormatFloat(v.y),
                       FormatFloat(v.z));
}

}  // namespace

std::optional<TerrainData> Parse(std::string_view text, std::string& error) {
    // When the scan succeeds, error is left untouched and no document is built.
    if (auto scanned = ScanWriterLayout(text)) return scanned;
    return ParseDocument(text, error);
}

std::optional<TerrainData> ParseDocument(std::string_view text, std::string& error) {
    pugi::xml_document doc;
    // load_buffer works on its own copy, so the caller's text is not changed.
    const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size(), pugi::parse_default);
    if (!parsed) {
        error = fmt::format("not a valid XML document ({} at byte {})", parsed.description(), parsed.offset);
        return std::nullopt;
    }
    // pugixml takes a list of elements as a document; XML allows exactly one root.
    int roots = 0;
    // Counts elements alone, so a declaration or other node beside the root does no harm.
    for (const pugi::xml_node& node : doc.children()) roots += node.type() == pugi::node_element;
    if (roots > 1) {
        error = fmt::format("not a valid XML document ({} root elements; XML allows one)", roots);
        return std::nullopt;
    }
    // Without character references the document's strings hold only characters of the text
    // itself, so a clean text needs no walk over its nodes (a large grid has tens of thousands).
    const bool cleanText = !ForbiddenCharacter(text) && text.find("&#") == std::string_view::npos;
    // A text that is not clean is not refused outright; the walk over the parsed strings decides.
    // A UTF-16 file fails the raw test, for example, but pugixml holds its strings as UTF-8 and
    // they can pass.
    if (auto bad = cleanText ? std::nullopt : ForbiddenCharacterIn(doc)) {
        error = fmt::format("not a valid XML document ({})", *bad);
        return std::nullopt;
    }
    const pugi::xml_node root = doc.document_element();
    if (std::string_view(root.name()) != "TerrainData") {
        error = fmt::format("root element is <{}>, expected <TerrainData>", root.name());
        return std::nullopt;
    }

    // Elements may come in any order. Missing ones keep the defaults of the record, unknown ones
    // are ignored, and a repeated one replaces the earlier value.
    TerrainData data;
    for (pugi::xml_node node : root.children()) {
        if (node.type() != pugi::node_element) continue;
        const std::string_view n = node.name();
        const char* name = node.name();
        bool ok = true;
        if (n == "cubes") {
            // emplace marks the array as present before reading, so an element without items gives
            // an empty array rather than an absent one.
            ok = ReadBoolArray(node, name, data.cubes.emplace(), error);
        } else if (n == "targetState") {
            ok = ReadBoolArray(node, name, data.targetState.emplace(), error);
        } else if (n == "mapWidth") {
            ok = ReadInt(node, name, data.mapWidth, error);
        } else if (n == "mapLength") {
            ok = ReadInt(node, name, data.mapLength, error);
        } else if (n == "mapDepth") {
            ok = ReadInt(node, name, data.mapDepth, error);
        } else if (n == "widthResolution") {
            ok = ReadFloat(node, name, data.widthResolution, error);
        } else if (n == "lengthResolution") {
            ok = ReadFloat(node, name, data.lengthResolution, error);
        } else if (n == "depthResolution") {
            ok = ReadFloat(node, name, data.depthResolution, error);
        } else if (n == "widthScale") {
            ok = ReadFloat(node, name, data.widthScale, error);
        } else if (n == "lengthScale") {
            ok = ReadFloat(node, name, data.lengthScale, error);
        } else if (n == "depthScale") {
            ok = ReadFloat(node, name, data.depthScale, error);
        } else if (n == "looseDirtObjectPositions") {
            ok = ReadVectorArray(node, name, data.looseDirtObjectPositions.emplace(), error);
        } else if (n == "originPoint") {
            ok = ReadVector(node, name, data.originPoint, error);
        } else if (n == "levelEnvironmentPrefab") {
            data.levelEnvironmentPrefab = node.text().get();
        }
        // The reader that failed has already set error; the fields read so far are dropped.
        if (!ok) return std::nullopt;
    }
    return data;
}

std::string Serialize(const TerrainData& data) {
    std::string out;
    const size_t bools = (data.cubes ? data.cubes->size() : 0) + (data.targetState ? data.targetState->size() : 0);
    const size_t piles = data.looseDirtObjectPositions ? data.looseDirtObjectPositions->size() : 0;
    // An estimate to avoid repeated growth: a line for true takes 28 bytes and one for false 29,
    // and the string grows if that is not enough. Two arrays of 8000 entries reserve 16000 × 28 +
    // 1024 = 449024 bytes.
    out.reserve(1024 + bools * 28 + piles * 100);
    out += kBom;
    out += kHeader;
    AppendBoolArray(out, "cubes", data.cubes);
    AppendBoolArray(out, "targetState", data.targetState);
    AppendScalar(out, "mapWidth", fmt::format("{}", data.mapWidth));
    AppendScalar(out, "mapLength", fmt::format("{}", data.mapLength));
    AppendScalar(out, "mapDepth", fmt::format("{}", data.mapDepth));
    AppendScalar(out, "widthResolution", FormatFloat(data.widthResolution));
    AppendScalar(out, "lengthResolution", FormatFloat(data.lengthResolution));
    AppendScalar(out, "depthResolution", FormatFloat(data.depthResolution));
    AppendScalar(out, "widthScale", FormatFloat(data.widthScale));
    AppendScalar(out, "lengthScale", FormatFloat(data.lengthScale));
    AppendScalar(out, "depthScale", FormatFloat(data.depthScale));
    // Follows the same rule as the boolean arrays: absent writes nothing, empty writes an empty
    // element.
    if (data.looseDirtObjectPositions) {
        if (data.looseDirtObjectPositions->empty()) {
            out += "  <looseDirtObjectPositions />\n";
        } else {
            out += "  <looseDirtObjectPositions>\n";
            for (const engine::Vector3& p : *data.looseDirtObjectPositions) {
                out += "    <Vector3>\n";
                AppendVectorBody(out, p, "      ");
                out += "    </Vector3>\n";
            }
            out += "  </looseDirtObjectPositions>\n";
        }
    }
    out += "  <originPoint>\n";
    AppendVectorBody(out, data.originPoint, "    ");
    out += "  </originPoint>\n";
    if (data.levelEnvironmentPrefab) {
        // An empty name is written as an empty element, which ParseDocument reads back as a
        // present, empty string.
        if (data.levelEnvironmentPrefab->empty()) {
            out += "  <levelEnvironmentPrefab />\n";
        } else {
            out += "  <levelEnvironmentPrefab>";
            AppendEscaped(out, *data.levelEnvironmentPrefab);
            out += "</levelEnvironmentPrefab>\n";
        }
    }
    out += "</TerrainData>";
    return out;
}

std::optional<TerrainData> Read(const std::filesystem::path& path, std::string& error) {
    std::error_code sizeError;
    // Checked before loading, so an oversized file never reaches memory. If the size cannot be
    // found, the read below goes ahead and reports its own error.
    if (const auto size = std::filesystem::file_size(path, sizeError); !sizeError && size > kMaxFileBytes) {
        error = fmt::format("terrain file '{}' not read: it is {} bytes, more than the {} a level file may be",
                            path.string(), size, kMaxFileBytes);
        return std::nullopt;
    }
    std::string readError;
    auto bytes = engine::ReadTextFile(path, &readError);
    if (!bytes) {
        error = fmt::format("terrain file '{}' not read: {}", path.string(), readError);
        return std::nullopt;
    }
    std::string parseError;
    auto data = Parse(*bytes, parseError);
    if (!data) error = fmt::format("terrain file '{}' not read: {}", path.string(), parseError);
    return data;
}

bool Write(const std::filesystem::path& path, const TerrainData& data, std::string& error) {
    // The one field with free text; the rest of the output is built from numbers and fixed words.
    // The check comes before any directory or file is made, so a refused record leaves the disk as
    // it was.
    if (data.levelEnvironmentPrefab) {
        if (auto bad = ForbiddenCharacter(*data.levelEnvironmentPrefab)) {
            error = fmt::format("terrain file '{}' not written: levelEnvironmentPrefab holds {}", path.string(), *bad);
            return false;
        }
    }
    std::error_code ec;
    // A bare file name has no parent to create. A failure here is not reported by itself; the
    // write that follows gives the error.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::string writeError;
    if (!engine::WriteFileAtomically(path, Serialize(data), &writeError)) {
        error = fmt::format("terrain file '{}' not written: {}", path.string(), writeError);
        return false;
    }
    return true;
}

// Writes the shortest digits that read back as the same float, as a plain decimal where that stays
// short and with an exponent otherwise. Zero gives 0, and negative zero keeps its sign.
std::string FormatFloat(float value) {
    // These are the spellings XML Schema uses for the special float values.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    // The longest shortest-form float, such as -1.17549435e-38, has 15 characters, so the
    // conversion cannot run out of room.
    char buffer[48];
    // Shortest round-trip digits, in scientific form: [-]d[.ddd]e[+-]XX.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view text(buffer, size_t(result.ptr - buffer));
    std::string out;
    if (text.front() == '-') {
        out += '-';
        text.remove_prefix(1);
    }
    const size_t e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e))
        if (c != '.') digits += c;
    // atoi accepts the leading plus sign that to_chars writes, as in +03.
    const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    const int count = int(digits.size());
    // For 1234.5 the digits are 12345 and the exponent is 3, so scale is 4 and the point goes
    // after the fourth digit.
    const int scale = exponent + 1;  // digits before the decimal point
    // Exponent form starts above nine places before the point, or with more than three zeros after
    // it: 1e9 has scale 10 and gives 1E+09, 0.00001 has scale -4 and gives 1E-05, while 0.0001 has
    // scale -3 and stays a decimal.
    if (scale > std::max(count, 9) || scale < -3) {
        out += digits[0];
        if (count > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += fmt::format("E{}{:02}", exponent < 0 ? '-' : '+', std::abs(exponent));
    } else if (scale <= 0) {
        // For 0.05 the digit is 5 and scale is -1, so one zero goes between the point and the
        // digit.
        out += "0.";
        out.append(size_t(-scale), '0');
        out += digits;
    } else if (scale >= count) {
        // A whole number: 100 has the single digit 1 and scale 3, so two zeros are added and no
        // point is written.
        out += digits;
        out.append(size_t(scale - count), '0');
    } else {
        out.append(digits, 0, size_t(scale));
        out += '.';
        out.append(digits, size_t(scale));
    }
    return out;
}

}  // namespace TerrainFile
