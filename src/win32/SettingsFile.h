// The text form of a settings file: sections of named values, with names compared without regard to
// case and every text escaped so that any value survives a round trip.
//
//   ; comment
//   [Section]
//   Entry=value with \n, \\, \t, \r and \xHH escapes
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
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

// Sections and entries in the order they were first set, found through an index by name, so that
// finding or setting one takes constant time and reading a whole file linear time.
class SettingsDocument {
public:
    const std::string* Find(const std::string& section, const std::string& entry) const;
    const SettingsSection* FindSection(const std::string& section) const;
    // Each returns whether the document changed.
    bool Set(const std::string& section, const std::string& entry, const std::string& value);
    bool Remove(const std::string& section, const std::string& entry);
    bool RemoveSection(const std::string& section);
    const std::vector<SettingsSection>& Sections() const { return m_sections; }

private:
    using NameIndex = std::unordered_map<std::string, size_t>; // folded name -> position

    void IndexSections();

    std::vector<SettingsSection> m_sections;
    NameIndex m_sectionIndex;
    std::vector<NameIndex> m_entryIndex; // one for each of m_sections
};

// Backslash escapes for '\\', newline, carriage return, tab, and \xHH for other control characters and
// for the characters that would end a name ('=' in entry names, ']' in section names, ';' and '[' at the
// start of a line).
std::string EscapeSettingsText(const std::string& text, bool isName);
// FALSE for a malformed escape.
bool UnescapeSettingsText(std::string_view text, std::string* result);

// Takes every line that parses and skips the others, returning how many were skipped (a byte-order
// mark at the start, which some editors write, is not a line and is passed over): a line that is
// neither blank, a comment, a section header nor "name=value" inside a section, or that holds a bad
// escape, an empty name or a NUL byte. The entries under a header that does not parse are skipped with
// it, so that none of them lands in another section.
size_t ParseSettings(std::string_view text, SettingsDocument* document);
std::string SerializeSettings(const SettingsDocument& document);

} // namespace win32
