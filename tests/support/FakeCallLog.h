// The ordered record of every call made on the graphics fake, with copies of the records passed.
#pragma once

#include "d3d/d3d8.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace felvaro::test {

// One call. Integer, enumeration, handle and pointer arguments are kept in args in the order of the
// method's parameter list (pointers as their address, so a test can tell null from non-null); float
// arguments go to floats. Out-parameters are not listed.
struct FakeCall {
    const void* object = nullptr; // the fake object called; null for a note a test added
    std::string method;           // "IDirect3DDevice8::Reset", or the text of a note
    std::vector<std::uint64_t> args;
    std::vector<float> floats;
    std::int64_t result = 0; // the HRESULT returned (sign-extended), or the count AddRef/Release returned

    // Copies of the records passed by pointer, as they were when the call was made.
    std::optional<D3DPRESENT_PARAMETERS> presentParameters;
    std::optional<D3DMATRIX> matrix;
    std::optional<D3DLIGHT8> light;
    std::optional<D3DMATERIAL8> material;
    std::optional<D3DVIEWPORT8> viewport;
    std::vector<BYTE> data; // Unlock: the bytes of the locked range as the caller left them

    HRESULT Result() const { return static_cast<HRESULT>(result); }
};

// A pointer or handle argument as args holds it.
inline std::uint64_t FakeArg(const void* pointer) {
    return reinterpret_cast<std::uintptr_t>(pointer);
}

class FakeCallLog {
public:
    void Add(FakeCall call);
    // Adds an entry of the test's own (a hook that ran, say) so that its order among the calls shows.
    void Note(std::string text);
    void Clear();

    const std::vector<FakeCall>& Calls() const { return m_calls; }
    // Method names (and notes) in call order.
    std::vector<std::string> Names() const;
    // The same, keeping only the names listed: the order of a few calls of interest among many.
    std::vector<std::string> NamesAmong(std::initializer_list<std::string_view> wanted) const;
    std::size_t Count(std::string_view method) const;
    std::vector<const FakeCall*> All(std::string_view method) const;
    // The latest call of the method, null if there was none.
    const FakeCall* Last(std::string_view method) const;
    // The same for a call the test requires: where there was none, the test fails (one failure, not a
    // crash of the test program) and an empty call comes back, with no arguments and no records, so
    // check sizes and records before reaching into them.
    const FakeCall& LastCall(std::string_view method) const;

private:
    std::vector<FakeCall> m_calls;
};

} // namespace felvaro::test
