#include "afx/CCommandLineInfo.h"

#include <cstring>
#include <strings.h>

namespace {

constexpr char DeviceOptionPrefix[] = "--device=";

} // namespace

CCommandLineInfo::DeviceOption CCommandLineInfo::ReadDeviceOption(LPCTSTR pszArgument, CString& strDevice,
                                                                  CString& strError) {
    const std::size_t prefixLength = sizeof DeviceOptionPrefix - 1;
    if (pszArgument == nullptr || std::strncmp(pszArgument, DeviceOptionPrefix, prefixLength) != 0) {
        return DeviceOption::NotDeviceOption;
    }
    LPCTSTR pszName = pszArgument + prefixLength;
    // The names the graphics layer's device choice knows; the framework only passes them on.
    if (std::strcmp(pszName, "hal") == 0 || std::strcmp(pszName, "ref") == 0) {
        strDevice = pszName;
        return DeviceOption::Named;
    }
    strError = CString("unknown device '") + pszName + "' (hal or ref)";
    return DeviceOption::Unknown;
}

LPCTSTR CCommandLineInfo::GetOptionsHelp() {
    return "      --device=hal  draw through OpenGL, also on a software OpenGL driver\n"
           "      --device=ref  draw with the software device only\n"
           "                    (default: OpenGL on a hardware driver, else the software device)\n"
           "  -h, --help        display this help and exit\n";
}

void CCommandLineInfo::ParseParam(LPCTSTR pszParam, BOOL bFlag, BOOL bLast) {
    if (bFlag) {
        ParseParamFlag(pszParam);
    } else {
        ParseParamNotFlag(pszParam);
    }
    ParseLast(bLast);
}

void CCommandLineInfo::ParseParamFlag(LPCTSTR pszParam) {
    // The framework's own switches; anything else is left to a derived class. pszParam has lost its
    // first dash, so the long options arrive as "-help" and "-device=...".
    if (ReadDeviceOption(CString("-") + pszParam, m_strDevice, m_strError) != DeviceOption::NotDeviceOption) {
        return; // recorded in m_strDevice or m_strError
    }
    if (std::strcmp(pszParam, "-help") == 0 || std::strcmp(pszParam, "h") == 0) {
        m_bShowHelp = TRUE;
    } else if (strcasecmp(pszParam, "Embedding") == 0) {
        m_bRunEmbedded = TRUE;
        m_bShowSplash = FALSE;
    } else if (strcasecmp(pszParam, "Automation") == 0) {
        m_bRunAutomated = TRUE;
        m_bShowSplash = FALSE;
    }
}

void CCommandLineInfo::ParseParamNotFlag(LPCTSTR pszParam) {
    // The first file name counts; a second one is ignored.
    if (m_strFileName.IsEmpty()) {
        m_strFileName = pszParam;
    }
}

void CCommandLineInfo::ParseLast(BOOL bLast) {
    if (bLast && m_nShellCommand == FileNew && !m_strFileName.IsEmpty()) {
        m_nShellCommand = FileOpen;
    }
}
