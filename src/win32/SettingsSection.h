// Changing one section of a per-user settings store as a whole, merged with what other processes saved.
#pragma once

#include "win32/windef.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

// A section's entries, names with values, in the order of the file.
using SettingsEntries = std::vector<std::pair<std::string, std::string>>;
using SettingsSectionUpdate = std::function<void(SettingsEntries* entries)>;

// Changes one section of the store of WriteSettingsString in one atomic replacement of the file: update
// is given the section's entries as they are on disk now (read afresh under the lock that every writer of
// the store takes) and the entries it leaves replace the section's (none: the section is removed). So
// two processes that each change the section keep each other's changes, and a process killed at any
// moment leaves all of the change or none of it. Results as for WriteSettingsString; an update that
// changes nothing leaves the file as it is.
BOOL UpdateSettingsSection(LPCSTR companyKey, LPCSTR application, LPCSTR section,
                           const SettingsSectionUpdate& update);
