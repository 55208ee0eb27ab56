// A buffered stream of values to or from a file, in which a document stores or loads itself.
#pragma once

#include "afx/CFile.h"
#include "afx/CString.h"

#include <cstdint>
#include <vector>

class CDocument;

// Values are written little-endian; a CString as its length (one byte below 255, else 0xFF and a
// 16-bit length, else 0xFF 0xFFFF and a 32-bit length) and its characters.
//
// Nothing is thrown: the first failure (a read past the end, a failed write) is kept, every later
// operation does nothing, and values read after it are zero. The document checks HasError() once
// Serialize has run.
class CArchive {
public:
    enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2 };

    CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096);
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_nMode & load) ? TRUE : FALSE; }
    BOOL IsStoring() const { return (m_nMode & load) ? FALSE : TRUE; }

    // Bytes read, fewer than nMax only at the end of the file.
    UINT Read(void* lpBuf, UINT nMax);
    void Write(const void* lpBuf, UINT nMax);

    // Writes the buffer to the file.
    void Flush();
    // Flushes (when storing) and detaches from the file, which stays open.
    void Close();
    void Abort();

    BOOL HasError() const { return m_bError; }
    // The system's error number of the failure, 0 for a read past the end.
    int GetOsError() const { return m_nOsError; }
    CString GetErrorMessage() const;

    CArchive& operator<<(BYTE by);
    CArchive& operator<<(WORD w);
    CArchive& operator<<(int n);
    CArchive& operator<<(UINT n);
    CArchive& operator<<(float f);
    CArchive& operator<<(double d);
    CArchive& operator<<(const CString& string);

    CArchive& operator>>(BYTE& by);
    CArchive& operator>>(WORD& w);
    CArchive& operator>>(int& n);
    CArchive& operator>>(UINT& n);
    CArchive& operator>>(float& f);
    CArchive& operator>>(double& d);
    CArchive& operator>>(CString& string);

    CDocument* m_pDocument = nullptr;

private:
    void WriteLittleEndian(std::uint64_t value, int nBytes);
    std::uint64_t ReadLittleEndian(int nBytes);
    void FillBuffer();
    void FailRead(int nOsError);
    void FailWrite(int nOsError);

    CFile* m_pFile;
    UINT m_nMode;
    std::vector<char> m_buffer;
    size_t m_nBufferUsed = 0; // storing: bytes waiting; loading: bytes available
    size_t m_nBufferPos = 0;  // loading: next byte to hand out
    BOOL m_bError = FALSE;
    int m_nOsError = 0;
};
