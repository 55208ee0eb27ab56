#!/usr/bin/env bash
# The layer check on a small tree of its own: first with only includes it must let through (through a
# link of a link, a header-only library's header, an executable's links, outside and generated headers),
# then with one include of each kind it must report, compared line by line with what it says.
set -euo pipefail
check=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/check-layers
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

# AddFile <path under the tree> <lines...>
AddFile() {
    mkdir -p "$(dirname "$tree/$1")"
    printf '%s\n' "${@:2}" >>"$tree/$1"
}

# low/ holds two libraries: the header-only felvaro_low_types (Types.h) and the compiled felvaro_low.
AddFile src/low/CMakeLists.txt \
    'felvaro_add_library(felvaro_low_types INTERFACE)' \
    'felvaro_install_library(felvaro_low_types EXPORT_NAME types HEADERS Types.h)' \
    'felvaro_add_library(felvaro_low' \
    '  SOURCES Low.cpp # the core (not its sub/ folder)' \
    '  DEPS felvaro_low_types Outside::Package)'
AddFile src/low/Types.h '#pragma once'
AddFile src/low/Internal.h '#pragma once' '#include "low/Types.h"'
AddFile src/low/Low.cpp '#include "Internal.h"'
AddFile src/low/sub/CMakeLists.txt 'felvaro_add_library(felvaro_low_sub SOURCES Sub.cpp)'
AddFile src/low/sub/Sub.h '#pragma once'
AddFile src/low/sub/Sub.cpp '#include "low/sub/Sub.h"'
AddFile src/mid/CMakeLists.txt 'felvaro_add_library(felvaro_mid SOURCES Mid.cpp DEPS felvaro_low)'
AddFile src/mid/Mid.cpp '#include "low/Internal.h"'
AddFile src/top/CMakeLists.txt \
    'felvaro_add_library(felvaro_top SOURCES Top.cpp DEPS felvaro_mid Qt6::Widgets)' \
    'add_executable(top Main.cpp)' \
    'target_link_libraries(top PRIVATE felvaro_top felvaro_low_sub)'
AddFile src/top/Top.h '#pragma once'
AddFile src/top/Top.cpp '#include "top/Top.h"' '#include "low/Internal.h"' '#include <low/Types.h>' \
    '#include <QtWidgets/QWidget>' '#include "Generated.h"'
AddFile src/top/Main.cpp '#include "low/sub/Sub.h"'
AddFile src/leaf/CMakeLists.txt 'felvaro_add_library(felvaro_leaf SOURCES Leaf.cpp DEPS felvaro_low_types)'
AddFile src/leaf/Leaf.cpp '#include "low/Types.h"'

if ! output=$("$check" "$tree" 2>&1); then
    printf 'check-layers rejected a tree that keeps the rules:\n%s\n' "$output" >&2
    exit 1
fi

AddFile src/top/Top.cpp '#include "low/sub/Sub.h"' '#include "orphan/Orphan.h"'
AddFile src/leaf/Leaf.cpp '#include "low/Internal.h"' '#  include "../low/Internal.h"' '#include <low/Internal.h>'
AddFile src/low/Types.h '#include "top/Top.h"'
AddFile src/orphan/Orphan.h '#pragma once'

expected="check-layers: includes of layers their target does not link, or files outside any library:
  src/orphan/Orphan.h: src/orphan has no library (felvaro_add_library in its CMakeLists.txt)
  src/leaf/Leaf.cpp:2: includes low/Internal.h of felvaro_low; felvaro_leaf would have to link felvaro_low
  src/leaf/Leaf.cpp:3: includes low/Internal.h of felvaro_low; felvaro_leaf would have to link felvaro_low
  src/leaf/Leaf.cpp:4: includes low/Internal.h of felvaro_low; felvaro_leaf would have to link felvaro_low
  src/low/Types.h:2: includes top/Top.h of felvaro_top; felvaro_low_types would have to link felvaro_top, which links felvaro_low_types itself: the header belongs in a library below both
  src/top/Top.cpp:6: includes low/sub/Sub.h of felvaro_low_sub; felvaro_top would have to link felvaro_low_sub"
status=0
output=$("$check" "$tree" 2>&1) || status=$?
if [[ $status -ne 1 || $output != "$expected" ]]; then
    printf 'check-layers exited %s and said:\n%s\n\nexpected it to exit 1 and say:\n%s\n' "$status" "$output" \
        "$expected" >&2
    diff <(echo "$expected") <(echo "$output") >&2 || true
    exit 1
fi
