// The text form of a settings file: sections of named values, with names compared without regard to
// case and every text escaped so that any value survives a round trip.
//
//   ; comment
//   [Section]
//   Entry=value with \n, \\, \t, \r and \xHH escapes
#pragma once

#include <string>
#include <vector>

namespace win32 {

struct SettingsEntry {
    std::string name;
    std::string value;
};

struct SettingsSection {
    std::string name;
    std::vector<SettingsEntry> entries;
};

class SettingsDocument {
public:
    const std::string* Find(const std::string& section, const std::string& entry) const;
    void Set(const std::string& section, const std::string& entry, const std::string& value);
    void Remove(const std::string& section, const std::string& entry);
    void RemoveSection(const std::string& section);
    const std::vector<SettingsSection>& Sections() const { return m_sections; }

private:
    SettingsSection* FindSection(const std::string& section);
    std::vector<SettingsSection> m_sections;
};

// Backslash escapes for '\\', newline, carriage return, tab, and \xHH for other control characters and
// for the characters that would end a name ('=' in entry names, ']' in section names, ';' and '[' at the
// start of a line).
std::string EscapeSettingsText(const std::string& text, bool isName);
// FALSE for a malformed escape.
bool UnescapeSettingsText(const std::string& text, std::string* result);

// FALSE when the text is not a settings file: a line that is neither blank, a comment, a section header
// nor "name=value" inside a section, a bad escape, an empty name, or a NUL byte.
bool ParseSettings(const std::string& text, SettingsDocument* document);
std::string SerializeSettings(const SettingsDocument& document);

} // namespace win32
