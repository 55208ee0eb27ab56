// Base types, handles and result codes of the window system, shared by every layer.
#pragma once

#include <cstddef>
#include <cstdint>

// Gives the layers above one vocabulary of integer types, opaque handles, plain geometry structs,
// result codes and packing macros. Types with a fixed width come from cstdint, while message
// parameters and results are pointer-sized, so they can carry either a number or an address. The
// macros at the end pack two 16-bit halves into one such parameter and take them apart again.
typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef std::uint32_t DWORD;
typedef std::int32_t LONG;
typedef std::uint32_t ULONG;
typedef unsigned int UINT;
typedef int INT;
typedef std::uint64_t UINT64;
typedef float FLOAT;
typedef char CHAR;
typedef std::int32_t HRESULT;
typedef std::uintptr_t UINT_PTR;
typedef std::intptr_t INT_PTR;
typedef std::intptr_t LONG_PTR;
typedef std::uintptr_t DWORD_PTR;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef const char* LPCSTR;
typedef const char* LPCTSTR;
typedef char* LPSTR;
typedef char* LPTSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef short SHORT;
typedef unsigned short USHORT;
typedef WORD ATOM;
typedef DWORD COLORREF;
typedef std::uintptr_t ULONG_PTR;
typedef void* HANDLE;
typedef void* HGDIOBJ;
typedef void* HGLOBAL;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Each handle points to its own struct that is never defined here, so passing an HMENU where an
// HWND is expected fails to compile.
#define DECLARE_FELVARO_HANDLE(name)                                                                         \
    struct name##__;                                                                                         \
    typedef name##__* name
DECLARE_FELVARO_HANDLE(HWND);
DECLARE_FELVARO_HANDLE(HMENU);
DECLARE_FELVARO_HANDLE(HICON);
DECLARE_FELVARO_HANDLE(HCURSOR);
DECLARE_FELVARO_HANDLE(HBITMAP);
DECLARE_FELVARO_HANDLE(HACCEL);
DECLARE_FELVARO_HANDLE(HDC);
DECLARE_FELVARO_HANDLE(HINSTANCE);
DECLARE_FELVARO_HANDLE(HBRUSH);
DECLARE_FELVARO_HANDLE(HRSRC);
#undef DECLARE_FELVARO_HANDLE
typedef HINSTANCE HMODULE;

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

struct POINT {
    LONG x;
    LONG y;
};

struct SIZE {
    LONG cx;
    LONG cy;
};
typedef SIZE* LPSIZE;

// Result codes. Only exactly 0 is success.
#define S_OK ((HRESULT)0x00000000)
#define S_FALSE ((HRESULT)0x00000001)
#define E_NOTIMPL ((HRESULT)0x80004001)
#define E_NOINTERFACE ((HRESULT)0x80004002)
#define E_POINTER ((HRESULT)0x80004003)
#define E_FAIL ((HRESULT)0x80004005)
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
#define E_INVALIDARG ((HRESULT)0x80070057)
// Tests only the sign: S_FALSE (1) passes, while E_FAIL has its top bit set and is negative as a
// 32-bit HRESULT.
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
// The result is unsigned: a packed -1 comes back as 65535 until cast to SHORT.
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
// MAKELONG(640, 480) gives 0x01E00280, low half first.
#define MAKELONG(a, b)                                                                                       \
    ((LONG)(((WORD)(((DWORD_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((DWORD_PTR)(b)) & 0xffff))) << 16))
// Going through DWORD stops sign extension where LPARAM has 64 bits: a high half of 0x8000 leaves
// the upper 32 bits zero.
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
