// Parsing and writing the text form of settings files.
#include "win32/SettingsFile.h"

namespace win32 {
namespace {

// Names are compared without regard to ASCII case, whatever the locale.
std::string FoldName(const std::string& name) {
    // Only the bytes A to Z change, so accented letters in UTF-8 still differ by case. The result
    // is used as an index key; the stored names keep their spelling.
    std::string folded = name;
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return folded;
}

int HexValue(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    return -1;
}

// The parameter is unsigned so that bytes from 0x80 up give a digit index of 8 to 15 and not a
// negative one. Byte 0x1F becomes \x1F.
void AppendHex(unsigned char c, std::string* out) {
    static const char digits[] = "0123456789ABCDEF";
    *out += "\\x";
    *out += digits[c >> 4];
    *out += digits[c & 0x0F];
}

// The state of a parse between lines: the section entries go to, if any.
struct ParseState {
    // Meaningful only while inSection is true: a rejected header can leave an earlier name here.
    std::string section;
    bool inSection = false;
};

// Returns false for a line that has to be counted as skipped; blank lines and comments are
// accepted without being stored.
bool ParseLine(std::string_view line, ParseState* state, SettingsDocument* document) {
    if (line.empty() || line[0] == ';') {
        return true;
    }
    if (line.find('\0') != std::string_view::npos) {
        return false;
    }
    // Only the last character closes a header, so "[a]b]" names the section "a]b", while "[]" and
    // a header followed by a space are rejected.
    if (line[0] == '[') {
        // Until a header parses again, entries have no section to go to.
        state->inSection = line.size() >= 2 && line.back() == ']' &&
                           UnescapeSettingsText(line.substr(1, line.size() - 2), &state->section) &&
                           !state->section.empty();
        return state->inSection;
    }
    // The first '=' splits the line: "a=b=c" stores "b=c" under "a". Spaces are not trimmed and
    // belong to the name or value.
    size_t equals = line.find('=');
    if (!state->inSection || equals == std::string_view::npos || equals == 0) {
        return false;
    }
    std::string name;
    std::string value;
    // Both halves must decode before anything is stored, so a bad escape in the value leaves no
    // partial entry.
    if (!UnescapeSettingsText(line.substr(0, equals), &name) ||
        !UnescapeSettingsText(line.substr(equals + 1), &value)) {
        return false;
    }
    // A repeated name overwrites the earlier value but keeps its position, so the last line wins.
    document->Set(state->section, name, value);
    return true;
}

} // namespace

// Needed whenever section positions shift. It leaves m_entryIndex alone, which the caller must
// keep parallel to m_sections.
void SettingsDocument::IndexSections() {
    m_sectionIndex.clear();
    for (size_t index = 0; index < m_sections.size(); ++index) {
        m_sectionIndex.emplace(FoldName(m_sections[index].name), index);
    }
}

const SettingsSection* SettingsDocument::FindSection(const std::string& section) const {
    auto found = m_sectionIndex.find(FoldName(section));
    return found == m_sectionIndex.end() ? nullptr : &m_sections[found->second];
}

// The result points into the document, so it must not be used after a later change to it.
const std::string* SettingsDocument::Find(const std::string& section, const std::string& entry) const {
    auto foundSection = m_sectionIndex.find(FoldName(section));
    if (foundSection == m_sectionIndex.end()) {
        return nullptr;
    }
    const NameIndex& entries = m_entryIndex[foundSection->second];
    auto foundEntry = entries.find(FoldName(entry));
    if (foundEntry == entries.end()) {
        return nullptr;
    }
    return &m_sections[foundSection->second].entries[foundEntry->second].value;
}

// Returns whether the document changed. The size passed to emplace is the position a new item will
// get, so the push_back must follow at once. After Set("View", "Zoom", "2"), Set("view", "ZOOM",
// "2") finds the same entry and returns false, and a different value would still be stored under
// "Zoom".
bool SettingsDocument::Set(const std::string& section, const std::string& entry, const std::string& value) {
    auto [foundSection, newSection] = m_sectionIndex.emplace(FoldName(section), m_sections.size());
    if (newSection) {
        m_sections.push_back(SettingsSection{section, {}});
        m_entryIndex.emplace_back();
    }
    SettingsSection& each = m_sections[foundSection->second];
    auto [foundEntry, newEntry] =
        m_entryIndex[foundSection->second].emplace(FoldName(entry), each.entries.size());
    if (newEntry) {
        each.entries.push_back(SettingsEntry{entry, value});
        return true;
    }
    std::string& stored = each.entries[foundEntry->second].value;
    if (stored == value) {
        return false;
    }
    stored = value;
    return true;
}

bool SettingsDocument::Remove(const std::string& section, const std::string& entry) {
    auto foundSection = m_sectionIndex.find(FoldName(section));
    if (foundSection == m_sectionIndex.end()) {
        return false;
    }
    size_t sectionIndex = foundSection->second;
    NameIndex& entries = m_entryIndex[sectionIndex];
    auto foundEntry = entries.find(FoldName(entry));
    if (foundEntry == entries.end()) {
        return false;
    }
    std::vector<SettingsEntry>& values = m_sections[sectionIndex].entries;
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(foundEntry->second));
    // A section goes with its last entry. RemoveSection also destroys the index that entries
    // refers to, hence the immediate return.
    if (values.empty()) {
        return RemoveSection(section);
    }
    // Positions behind the erased entry moved down by one: removing entry 1 of 0, 1, 2 makes the
    // old 2 the new 1, so the index is rebuilt.
    entries.clear();
    for (size_t index = 0; index < values.size(); ++index) {
        entries.emplace(FoldName(values[index].name), index);
    }
    return true;
}

bool SettingsDocument::RemoveSection(const std::string& section) {
    auto found = m_sectionIndex.find(FoldName(section));
    if (found == m_sectionIndex.end()) {
        return false;
    }
    auto offset = static_cast<std::ptrdiff_t>(found->second);
    // Both vectors lose the same position, which keeps each section matched with its entry index;
    // the name index is rebuilt only after that.
    m_sections.erase(m_sections.begin() + offset);
    m_entryIndex.erase(m_entryIndex.begin() + offset);
    IndexSections();
    return true;
}

// Makes text fit on one line that ParseLine splits correctly. In a name, '=' and ']' are escaped
// too: ";a=b" becomes "\x3Ba\x3Db". Bytes from 0x80 up pass unchanged, so UTF-8 stays readable.
std::string EscapeSettingsText(const std::string& text, bool isName) {
    std::string out;
    out.reserve(text.size());
    for (size_t index = 0; index < text.size(); ++index) {
        auto c = static_cast<unsigned char>(text[index]);
        bool endsName = isName && (c == '=' || c == ']');
        bool startsLine = index == 0 && (c == ';' || c == '[');
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F || endsName || startsLine) {
            AppendHex(c, &out);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Writes result only on success; a failed call leaves it as it was.
bool UnescapeSettingsText(std::string_view text, std::string* result) {
    std::string out;
    out.reserve(text.size());
    for (size_t index = 0; index < text.size(); ++index) {
        char c = text[index];
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash at the very end has nothing to escape and makes the text invalid.
        if (++index >= text.size()) {
            return false;
        }
        switch (text[index]) {
        case '\\':
            out += '\\';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'x': {
            // The index stands on 'x' here. For "\x41" the digits 4 and 1 give 65, the letter A;
            // adding 2 then moves to the last digit, and the loop steps past it.
            int high = index + 1 < text.size() ? HexValue(text[index + 1]) : -1;
            int low = index + 2 < text.size() ? HexValue(text[index + 2]) : -1;
            if (high < 0 || low < 0) {
                return false;
            }
            out += static_cast<char>(high * 16 + low);
            index += 2;
            break;
        }
        default:
            return false;
        }
    }
    *result = std::move(out);
    return true;
}

// Returns the number of skipped lines, 0 meaning all were understood. The document is replaced
// either way, with whatever did parse.
size_t ParseSettings(std::string_view text, SettingsDocument* document) {
    SettingsDocument parsed;
    ParseState state;
    size_t skipped = 0;
    size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0; // the UTF-8 byte-order mark
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Costs no data, since a carriage return inside a value is written as \r in escaped form.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1); // written on another system
        }
        if (!ParseLine(line, &state, &parsed)) {
            ++skipped;
        }
        // The last line may lack a newline. If it has one, start reaches the end of the text and
        // the loop stops without an extra empty line.
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    *document = std::move(parsed);
    return skipped;
}

// Sections and entries come out in stored order, and ParseSettings reads them back to the same
// names and values. Comments a user added to the file are lost, as parsing does not keep them.
std::string SerializeSettings(const SettingsDocument& document) {
    std::string out = "; Per-user settings. Values are escaped: \\\\ \\n \\r \\t \\xHH.\n";
    for (const SettingsSection& section : document.Sections()) {
        out += "\n[" + EscapeSettingsText(section.name, true) + "]\n";
        for (const SettingsEntry& entry : section.entries) {
            out += EscapeSettingsText(entry.name, true) + "=" + EscapeSettingsText(entry.value, false) + "\n";
        }
    }
    return out;
}

} // namespace win32
