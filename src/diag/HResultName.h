// Symbolic names of result codes, for error lines.
#pragma once

#include "win32/windef.h"

#include <span>

// One row of the name table. The code is kept as its 32 bits, unsigned, so that the table reads in the
// same ascending hexadecimal order in which the codes are usually written.
struct HResultRow {
    DWORD code;
    const char* name;
};

// The symbolic name of code, matched on all 32 bits; "Unknown" for a code without a row. The text is
// static and must not be freed. Never null, no side effects, safe from any thread.
const char* HResultName(HRESULT code);

// Every row of the name table, sorted by strictly ascending code. Read-only, for checks of the table.
std::span<const HResultRow> HResultTable();
