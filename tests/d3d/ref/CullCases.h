// Which screen winding each cull mode keeps: primitive assembly and the rasterizer must both agree.
#pragma once

#include "d3d/d3d8.h"

#include <string>

namespace felvaro::test {

struct CullCase {
    DWORD CullMode;
    bool Clockwise; // the triangle's winding on screen (y grows downwards)
    bool Kept;
};

inline constexpr CullCase CullCases[] = {
    {D3DCULL_CCW, true, true}, {D3DCULL_CCW, false, false}, {D3DCULL_CW, true, false},
    {D3DCULL_CW, false, true}, {D3DCULL_NONE, true, true},  {D3DCULL_NONE, false, true},
};

inline std::string CullCaseName(const CullCase& testCase) {
    return "cull " + std::to_string(testCase.CullMode) + (testCase.Clockwise ? " clockwise" : " ccw");
}

} // namespace felvaro::test
