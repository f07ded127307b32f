// The direct reader of the terrain writer's own layout. It takes only texts that are plainly
// well-formed XML in that layout (literal tags, no references, no comments, one root), reads
// their values exactly as the document reader does, and declines everything else, which the
// document reader then parses.
#include <string>

#include "terrain/TerrainFile.h"
#include "terrain/TerrainFileValues.h"

namespace TerrainFile {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
// Declarations that leave the text UTF-8 (another encoding name changes how it is decoded).
constexpr std::string_view kDeclarations[] = {"<?xml version=\"1.0\" encoding=\"utf-8\"?>", "<?xml version=\"1.0\"?>"};
constexpr std::string_view kRootTags[] = {
    "<TerrainData xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">",
    "<TerrainData>"};
constexpr std::string_view kTrue = "<boolean>true</boolean>", kFalse = "<boolean>false</boolean>";

bool IsXmlSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
bool IsNameChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// A cursor over the text. Each read returns false when the text there is not what it reads.
class Scanner {
public:
    explicit Scanner(std::string_view text) : rest_(text) {}

    bool AtEnd() const { return rest_.empty(); }
    size_t Left() const { return rest_.size(); }

    void SkipSpace() {
        size_t n = 0;
        while (n < rest_.size() && IsXmlSpace(rest_[n])) ++n;
        rest_.remove_prefix(n);
    }

    bool Take(std::string_view literal) {
        if (!rest_.starts_with(literal)) return false;
        rest_.remove_prefix(literal.size());
        return true;
    }

    // "<name>" (open) or "<name/>", "<name />" (empty), for a name of letters and digits.
    bool StartTag(std::string_view& name, bool& empty) {
        if (rest_.empty() || rest_[0] != '<') return false;
        size_t n = 1;
        while (n < rest_.size() && IsNameChar(rest_[n])) ++n;
        name = rest_.substr(1, n - 1);
        rest_.remove_prefix(n);
        if (name.empty()) return false;
        empty = !Take(">");
        return !empty || Take("/>") || Take(" />");
    }

    // "</name>"; the cursor stays put when the text there is something else.
    bool EndTag(std::string_view name) {
        if (rest_.size() < name.size() + 3 || !rest_.starts_with("</") || rest_.substr(2, name.size()) != name ||
            rest_[2 + name.size()] != '>')
            return false;
        rest_.remove_prefix(name.size() + 3);
        return true;
    }

    // The character data up to the next tag, when it holds nothing to decode: no entity or
    // character reference, no "]]>" (which XML does not allow in text).
    bool Text(std::string_view& text) {
        const size_t end = rest_.find('<');
        if (end == std::string_view::npos) return false;
        text = rest_.substr(0, end);
        if (text.find('&') != std::string_view::npos || text.find("]]>") != std::string_view::npos) return false;
        rest_.remove_prefix(end);
        return true;
    }

    // "<name>text</name>" after its start tag: the text.
    bool TextThenEnd(std::string_view name, std::string_view& text) { return Text(text) && EndTag(name); }

private:
    std::string_view rest_;
};

bool ScanBools(Scanner& s, std::string_view name, bool empty, std::vector<bool>& out) {
    if (empty) return true;
    out.reserve(s.Left() / kTrue.size());
    for (;;) {
        s.SkipSpace();
        if (s.Take(kTrue)) {
            out.push_back(true);
        } else if (s.Take(kFalse)) {
            out.push_back(false);
        } else {
            return s.EndTag(name);
        }
    }
}

bool ScanInt(Scanner& s, std::string_view name, bool empty, int32_t& out) {
    std::string_view text;
    return !empty && s.TextThenEnd(name, text) && ParseIntText(text, out);
}

bool ScanFloat(Scanner& s, std::string_view name, bool empty, float& out) {
    std::string_view text;
    return !empty && s.TextThenEnd(name, text) && ParseFloatText(text, out);
}

bool ScanVector(Scanner& s, std::string_view name, bool empty, engine::Vector3& out) {
    out = {};
    if (empty) return true;
    for (;;) {
        s.SkipSpace();
        if (s.EndTag(name)) return true;
        std::string_view part;
        bool partEmpty = false;
        if (!s.StartTag(part, partEmpty)) return false;
        float* target = part == "x" ? &out.x : part == "y" ? &out.y : part == "z" ? &out.z : nullptr;
        if (!target || !ScanFloat(s, part, partEmpty, *target)) return false;
    }
}

bool ScanVectors(Scanner& s, std::string_view name, bool empty, std::vector<engine::Vector3>& out) {
    if (empty) return true;
    for (;;) {
        s.SkipSpace();
        if (s.EndTag(name)) return true;
        std::string_view item;
        bool itemEmpty = false;
        if (!s.StartTag(item, itemEmpty) || item != "Vector3") return false;
        if (!ScanVector(s, item, itemEmpty, out.emplace_back())) return false;
    }
}

// The document reader turns line ends into "\n" and drops text of spaces alone: such texts are
// left to it.
bool ScanText(Scanner& s, std::string_view name, bool empty, std::string& out) {
    std::string_view text;
    if (!empty && !s.TextThenEnd(name, text)) return false;
    if (text.find('\r') != std::string_view::npos) return false;
    if (!text.empty() && TrimXmlSpace(text).empty()) return false;
    if (ForbiddenCharacter(text)) return false;  // the document reader names it
    out = text;
    return true;
}

// One child of the root, after its start tag; the fields as the document reader fills them.
bool ScanField(Scanner& s, std::string_view name, bool empty, TerrainData& data) {
    if (name == "cubes") return ScanBools(s, name, empty, data.cubes.emplace());
    if (name == "targetState") return ScanBools(s, name, empty, data.targetState.emplace());
    if (name == "mapWidth") return ScanInt(s, name, empty, data.mapWidth);
    if (name == "mapLength") return ScanInt(s, name, empty, data.mapLength);
    if (name == "mapDepth") return ScanInt(s, name, empty, data.mapDepth);
    if (name == "widthResolution") return ScanFloat(s, name, empty, data.widthResolution);
    if (name == "lengthResolution") return ScanFloat(s, name, empty, data.lengthResolution);
    if (name == "depthResolution") return ScanFloat(s, name, empty, data.depthResolution);
    if (name == "widthScale") return ScanFloat(s, name, empty, data.widthScale);
    if (name == "lengthScale") return ScanFloat(s, name, empty, data.lengthScale);
    if (name == "depthScale") return ScanFloat(s, name, empty, data.depthScale);
    if (name == "looseDirtObjectPositions") return ScanVectors(s, name, empty, data.looseDirtObjectPositions.emplace());
    if (name == "originPoint") return ScanVector(s, name, empty, data.originPoint);
    if (name == "levelEnvironmentPrefab") return ScanText(s, name, empty, data.levelEnvironmentPrefab.emplace());
    return false;  // another writer's element: the document reader skips it whatever it holds
}

bool TakeAny(Scanner& s, const auto& literals) {
    for (std::string_view literal : literals)
        if (s.Take(literal)) return true;
    return false;
}

}  // namespace

// Every byte the scan takes is one of its literals, XML whitespace, a tag name's letter or
// digit, or part of a value that reads as a number (plain ASCII), except the text of
// levelEnvironmentPrefab, which is checked for characters XML does not allow.
std::optional<TerrainData> ScanWriterLayout(std::string_view text) {
    Scanner s(text);
    s.Take(kBom);
    if (TakeAny(s, kDeclarations)) s.SkipSpace();
    if (!TakeAny(s, kRootTags)) return std::nullopt;
    TerrainData data;
    for (;;) {
        s.SkipSpace();
        if (s.EndTag("TerrainData")) break;
        std::string_view name;
        bool empty = false;
        if (!s.StartTag(name, empty) || !ScanField(s, name, empty, data)) return std::nullopt;
    }
    s.SkipSpace();
    if (!s.AtEnd()) return std::nullopt;
    return data;
}

}  // namespace TerrainFile
