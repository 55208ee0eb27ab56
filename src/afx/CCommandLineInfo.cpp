/*
 * Turns command-line arguments, taken one at a time, into start-up settings and an error text.
 * ParseParam sorts each argument into flag or file name; a flag is tried as the device option,
 * then as an option with a value, then as a plain switch, and one that matches nothing is passed
 * over without an error. A bad value does not stop the parsing but leaves its reason in
 * m_strError. Checks that involve several options wait in ParseLast for the last argument, so the
 * options may come in any order.
 */
#include "afx/CCommandLineInfo.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <strings.h>

namespace {

constexpr char DeviceOptionPrefix[] = "--device=";

// The options with a value, as typed.
constexpr char RenderFramesPrefix[] = "--render-frames=";
constexpr char FrameSizePrefix[] = "--frame-size=";
constexpr char OutputPrefix[] = "--output=";
constexpr char SeedPrefix[] = "--seed=";

// The text after prefix when argument starts with it, else null.
LPCTSTR ValueAfter(LPCTSTR pszArgument, const char* prefix) {
    std::size_t length = std::strlen(prefix);
    // The prefixes end in '=', so "--seed" alone does not match, while "--seed=" gives an empty
    // text rather than null. Callers can thus tell a missing value from a different option.
    return std::strncmp(pszArgument, prefix, length) == 0 ? pszArgument + length : nullptr;
}

// A whole number in decimal digits only (no sign, no spaces) from minimum to maximum.
bool ReadWholeNumber(LPCTSTR text, unsigned long long minimum, unsigned long long maximum,
                     unsigned long long* value) {
    // strtoull itself would skip leading spaces and accept a sign, turning "-1" into a huge
    // number, so the first character must be a digit.
    if (text == nullptr || *text < '0' || *text > '9') {
        return false;
    }
    // strtoull reports overflow through errno but does not reset it on success, so an old error
    // would make a good number fail.
    errno = 0;
    char* end = nullptr;
    unsigned long long number = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || number < minimum || number > maximum) {
        return false;
    }
    *value = number;
    return true;
}

// "WIDTHxHEIGHT", each from 1 to CCommandLineInfo::MaxFrameSidePx.
bool ReadFrameSize(LPCTSTR text, SIZE* size) {
    // "640x480" splits into "640" and "480". With "640x480x2" the second part is "480x2", which
    // ReadWholeNumber refuses because text is left after the digits. The size is written only when
    // both parts are good.
    LPCTSTR separator = std::strchr(text, 'x');
    if (separator == nullptr) {
        return false;
    }
    std::string width(text, separator);
    unsigned long long widthPx = 0;
    unsigned long long heightPx = 0;
    if (!ReadWholeNumber(width.c_str(), 1, CCommandLineInfo::MaxFrameSidePx, &widthPx) ||
        !ReadWholeNumber(separator + 1, 1, CCommandLineInfo::MaxFrameSidePx, &heightPx)) {
        return false;
    }
    *size = {static_cast<LONG>(widthPx), static_cast<LONG>(heightPx)};
    return true;
}

} // namespace

CCommandLineInfo::DeviceOption CCommandLineInfo::ReadDeviceOption(LPCTSTR pszArgument, CString& strDevice,
                                                                  CString& strError) {
    // sizeof counts the terminating null as well, hence the 1 taken off: "--device=" has 9
    // characters.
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
    // Overwrites whatever strError held, unlike SetError, which keeps the first reason.
    strError = CString("unknown device '") + pszName + "' (hal or ref)";
    return DeviceOption::Unknown;
}

CString CCommandLineInfo::GetOptionsHelp(BOOL bWithSeed) {
    CString help = "      --device=hal  draw through OpenGL, also on a software OpenGL driver\n"
                   "      --device=ref  draw with the software device only\n"
                   "                    (default: the device FELVARO_DEVICE names, hal or ref, when it is\n"
                   "                    set; else OpenGL on a hardware driver, else the software device)\n"
                   "      --render-frames=N  draw N frames without a window on the screen and write each\n"
                   "                    as a PNG file (frame-0001.png, ...) into the folder of --output=\n"
                   "      --frame-size=WxH   the view's size for those frames (default: 640x480)\n"
                   "      --output=DIR  the folder for the frames (made if missing; files replaced whole)\n";
    if (bWithSeed) {
        help += "      --seed=S      seed the program's random draws with S (0 to 4294967295), so that\n"
                "                    a run gives the same pictures as another with the same seed\n";
    }
    help += "  -h, --help        display this help and exit\n";
    return help;
}

BOOL CCommandLineInfo::IsFrameworkOption(LPCTSTR pszArgument) {
    if (pszArgument == nullptr) {
        return FALSE;
    }
    for (const char* prefix :
         {DeviceOptionPrefix, RenderFramesPrefix, FrameSizePrefix, OutputPrefix, SeedPrefix}) {
        // Only the prefix is compared, so "--seed=abc" counts as a framework option and its bad
        // value is left for ParseValueOption to report.
        if (ValueAfter(pszArgument, prefix) != nullptr) {
            return TRUE;
        }
    }
    return std::strcmp(pszArgument, "--help") == 0 || std::strcmp(pszArgument, "-h") == 0;
}

void CCommandLineInfo::SetError(const CString& strError) {
    // Later errors are often consequences of the first. After "--render-frames=0 --output=d" the
    // frame count is refused and stays 0, so ParseLast also objects to --output=, but the user
    // still sees the reason about the number.
    if (m_strError.IsEmpty()) {
        m_strError = strError;
    }
}

BOOL CCommandLineInfo::ParseValueOption(LPCTSTR pszParam) {
    // Puts back the dash the caller removed, so that the prefixes match and messages show the
    // option as typed. The value pointers below point into this string, so it must outlive them.
    const CString argument = CString("-") + pszParam;
    unsigned long long number = 0;
    if (LPCTSTR value = ValueAfter(argument, RenderFramesPrefix)) {
        if (ReadWholeNumber(value, 1, MaxRenderFrames, &number)) {
            m_nRenderFrames = static_cast<UINT>(number);
        } else {
            // The limits are spelled out in this text and in the frame size message below; they
            // must change together with MaxRenderFrames and MaxFrameSidePx.
            SetError(argument + ": the number of frames must be a whole number from 1 to 100000");
        }
    } else if (LPCTSTR value = ValueAfter(argument, FrameSizePrefix)) {
        // Set even for a bad size, because ParseLast asks whether the option was given.
        // m_sizeFrame then keeps its earlier value.
        m_bFrameSizeGiven = TRUE;
        if (!ReadFrameSize(value, &m_sizeFrame)) {
            SetError(argument + ": the size must be WIDTHxHEIGHT, each from 1 to 8192 pixels");
        }
    } else if (LPCTSTR value = ValueAfter(argument, OutputPrefix)) {
        m_strOutputFolder = value;
        if (m_strOutputFolder.IsEmpty()) {
            SetError(argument + ": no folder given");
        }
    } else if (LPCTSTR value = ValueAfter(argument, SeedPrefix)) {
        // Tells "--seed=0" from no seed at all, as m_nSeed is 0 in both cases.
        m_bSeedGiven = TRUE;
        // The upper limit is the largest 32-bit value, so the cast to UINT loses nothing.
        if (ReadWholeNumber(value, 0, 0xFFFFFFFFull, &number)) {
            m_nSeed = static_cast<UINT>(number);
        } else {
            SetError(argument + ": the seed must be a whole number from 0 to 4294967295");
        }
    } else {
        return FALSE;
    }
    return TRUE;
}

void CCommandLineInfo::ParseParam(LPCTSTR pszParam, BOOL bFlag, BOOL bLast) {
    if (bFlag) {
        ParseParamFlag(pszParam);
    } else {
        ParseParamNotFlag(pszParam);
    }
    // Must come after the argument is stored: the last one may itself be the file name or the
    // --output= that ParseLast looks for.
    ParseLast(bLast);
}

void CCommandLineInfo::ParseParamFlag(LPCTSTR pszParam) {
    // The framework's own switches; anything else is left to a derived class. pszParam has lost its
    // first dash, so the long options arrive as "-help" and "-device=...".
    if (ReadDeviceOption(CString("-") + pszParam, m_strDevice, m_strError) != DeviceOption::NotDeviceOption) {
        return; // recorded in m_strDevice or m_strError
    }
    if (ParseValueOption(pszParam)) {
        return;
    }
    // These two must match exactly, while the switches below ignore case. A typed "-help" arrives
    // here as "help" and matches nothing.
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
    if (!bLast) {
        return;
    }
    // Only the default command is changed, so a different one set earlier, for instance by a
    // derived class, stays even when a file is named.
    if (m_nShellCommand == FileNew && !m_strFileName.IsEmpty()) {
        m_nShellCommand = FileOpen;
    }
    // A count of 0 stands for no --render-frames=, which works because ParseValueOption refuses 0
    // as a value.
    if (m_nRenderFrames == 0 && (m_bFrameSizeGiven || !m_strOutputFolder.IsEmpty())) {
        SetError("--frame-size= and --output= go with --render-frames=N");
    } else if (m_nRenderFrames != 0 && m_strOutputFolder.IsEmpty()) {
        SetError("--render-frames= needs --output=DIR, the folder for the frames");
    }
}
