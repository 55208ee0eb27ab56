// Parsing and writing the text form of settings files.
#include "win32/SettingsFile.h"

#include <algorithm>
#include <cctype>

namespace win32 {
namespace {

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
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

void AppendHex(unsigned char c, std::string* out) {
    static const char digits[] = "0123456789ABCDEF";
    *out += "\\x";
    *out += digits[c >> 4];
    *out += digits[c & 0x0F];
}

bool ParseLine(const std::string& line, std::string* currentSection, bool* inSection,
               SettingsDocument* document) {
    if (line.empty() || line[0] == ';') {
        return true;
    }
    if (line[0] == '[') {
        if (line.size() < 2 || line.back() != ']') {
            return false;
        }
        if (!UnescapeSettingsText(line.substr(1, line.size() - 2), currentSection) ||
            currentSection->empty()) {
            return false;
        }
        *inSection = true;
        return true;
    }
    size_t equals = line.find('=');
    if (!*inSection || equals == std::string::npos || equals == 0) {
        return false;
    }
    std::string name;
    std::string value;
    if (!UnescapeSettingsText(line.substr(0, equals), &name) ||
        !UnescapeSettingsText(line.substr(equals + 1), &value)) {
        return false;
    }
    document->Set(*currentSection, name, value);
    return true;
}

} // namespace

SettingsSection* SettingsDocument::FindSection(const std::string& section) {
    for (SettingsSection& each : m_sections) {
        if (SameName(each.name, section)) {
            return &each;
        }
    }
    return nullptr;
}

const std::string* SettingsDocument::Find(const std::string& section, const std::string& entry) const {
    for (const SettingsSection& each : m_sections) {
        if (!SameName(each.name, section)) {
            continue;
        }
        for (const SettingsEntry& value : each.entries) {
            if (SameName(value.name, entry)) {
                return &value.value;
            }
        }
    }
    return nullptr;
}

void SettingsDocument::Set(const std::string& section, const std::string& entry, const std::string& value) {
    SettingsSection* found = FindSection(section);
    if (found == nullptr) {
        m_sections.push_back(SettingsSection{section, {}});
        found = &m_sections.back();
    }
    for (SettingsEntry& each : found->entries) {
        if (SameName(each.name, entry)) {
            each.value = value;
            return;
        }
    }
    found->entries.push_back(SettingsEntry{entry, value});
}

void SettingsDocument::Remove(const std::string& section, const std::string& entry) {
    SettingsSection* found = FindSection(section);
    if (found == nullptr) {
        return;
    }
    std::erase_if(found->entries, [&](const SettingsEntry& each) { return SameName(each.name, entry); });
    if (found->entries.empty()) {
        RemoveSection(section);
    }
}

void SettingsDocument::RemoveSection(const std::string& section) {
    std::erase_if(m_sections, [&](const SettingsSection& each) { return SameName(each.name, section); });
}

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

bool UnescapeSettingsText(const std::string& text, std::string* result) {
    std::string out;
    out.reserve(text.size());
    for (size_t index = 0; index < text.size(); ++index) {
        char c = text[index];
        if (c != '\\') {
            out += c;
            continue;
        }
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

bool ParseSettings(const std::string& text, SettingsDocument* document) {
    if (text.find('\0') != std::string::npos) {
        return false;
    }
    SettingsDocument parsed;
    std::string section;
    bool inSection = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back(); // written on another system
        }
        if (!ParseLine(line, &section, &inSection, &parsed)) {
            return false;
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    *document = std::move(parsed);
    return true;
}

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
