// The settings file's parser and writer: any text parses without fault, and what the writer makes of a
// document reads back as the same document, every line taken.
//
// The input is read twice: as a settings file's text, and as a list of (section, entry, value) triples
// of any bytes set into a new document.
#include "win32/SettingsFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "settings_fuzzer: %s: %s\n", what, detail.c_str());
    std::abort();
}

bool SameDocument(const win32::SettingsDocument& a, const win32::SettingsDocument& b) {
    const auto& sectionsA = a.Sections();
    const auto& sectionsB = b.Sections();
    if (sectionsA.size() != sectionsB.size()) {
        return false;
    }
    for (size_t s = 0; s < sectionsA.size(); ++s) {
        if (sectionsA[s].name != sectionsB[s].name ||
            sectionsA[s].entries.size() != sectionsB[s].entries.size()) {
            return false;
        }
        for (size_t e = 0; e < sectionsA[s].entries.size(); ++e) {
            if (sectionsA[s].entries[e].name != sectionsB[s].entries[e].name ||
                sectionsA[s].entries[e].value != sectionsB[s].entries[e].value) {
                return false;
            }
        }
    }
    return true;
}

// Writes the document, reads the text back and checks that nothing was skipped or changed, and that
// writing again gives the same text.
void CheckRoundTrip(const win32::SettingsDocument& document) {
    const std::string text = win32::SerializeSettings(document);
    win32::SettingsDocument reread;
    const size_t skipped = win32::ParseSettings(text, &reread);
    if (skipped != 0) {
        Fail("written text has lines that do not parse", text);
    }
    if (!SameDocument(document, reread)) {
        Fail("written text reads back as another document", text);
    }
    if (win32::SerializeSettings(reread) != text) {
        Fail("writing the reread document gives another text", text);
    }
}

// A length-prefixed string of any bytes from the input.
std::string TakeString(std::string_view* input) {
    if (input->empty()) {
        return {};
    }
    size_t length = static_cast<unsigned char>(input->front()) % 24;
    input->remove_prefix(1);
    length = std::min(length, input->size());
    std::string text(input->substr(0, length));
    input->remove_prefix(length);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    win32::SettingsDocument parsed;
    win32::ParseSettings(input, &parsed);
    CheckRoundTrip(parsed);

    // Names must not be empty (an empty name is not written as a line that reads back); anything else
    // goes, NUL bytes, newlines, '=', ']' and ';' included.
    win32::SettingsDocument built;
    std::string_view rest = input;
    while (!rest.empty()) {
        const std::string section = TakeString(&rest);
        const std::string entry = TakeString(&rest);
        const std::string value = TakeString(&rest);
        if (section.empty() || entry.empty()) {
            continue;
        }
        built.Set(section, entry, value);
        const std::string* found = built.Find(section, entry);
        if (found == nullptr || *found != value) {
            Fail("Set value not found", section + "/" + entry);
        }
    }
    CheckRoundTrip(built);
    return 0;
}
