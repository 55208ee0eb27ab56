/*
 * Moves values between memory and a file through one buffer, whose meaning depends on the mode:
 * bytes waiting to be written when storing, bytes not yet handed out when loading. The typed
 * operators turn values into little-endian bytes and pass them through Write or Read, which call
 * on the file only when the buffer is full or used up. The first error is kept and stops later
 * transfers. When storing, a failed write may show only at the last flush, so the error state is
 * complete only after Flush or Close.
 */
#include "afx/CArchive.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

// The minimum of 16 keeps the buffer from being empty, with which the loop in Write would never
// advance, and keeps a negative size from becoming a huge one.
CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize)
    : m_pFile(pFile), m_nMode(nMode), m_buffer(static_cast<size_t>(std::max(nBufSize, 16))) {}

CArchive::~CArchive() {
    // The pointer is null after Close or Abort, so an archive already finished is not flushed
    // again. An error met in this Close can no longer be asked for.
    if (m_pFile != nullptr) {
        if (m_nMode & bNoFlushOnDelete) {
            Abort();
        } else {
            Close();
        }
    }
}

void CArchive::FailRead(int nOsError) {
    // Keeping the first error lets callers report a general failure afterwards without hiding its
    // cause: a short read calls FailRead(0), yet an error number already set by FillBuffer stays.
    if (!m_bError) {
        m_bError = TRUE;
        m_nOsError = nOsError;
    }
}

void CArchive::FailWrite(int nOsError) {
    FailRead(nOsError);
}

CString CArchive::GetErrorMessage() const {
    if (!m_bError) {
        return CString();
    }
    if (m_nOsError == 0) {
        return CString("Unexpected end of file");
    }
    return CString(std::strerror(m_nOsError));
}

void CArchive::FillBuffer() {
    // Call this only when every buffered byte has been handed out, since the old contents are
    // overwritten. No bytes and no system error means the end of the file, which is not an error
    // here; the typed reads make it one.
    m_nBufferPos = 0;
    m_nBufferUsed = m_pFile->Read(m_buffer.data(), static_cast<UINT>(m_buffer.size()));
    if (m_nBufferUsed == 0 && m_pFile->GetLastOsError() != 0) {
        FailRead(m_pFile->GetLastOsError());
    }
}

UINT CArchive::Read(void* lpBuf, UINT nMax) {
    if (m_pFile == nullptr || m_bError) {
        return 0;
    }
    if (!IsLoading()) {
        FailRead(EBADF);
        return 0;
    }
    auto* pBytes = static_cast<char*>(lpBuf);
    UINT nDone = 0;
    while (nDone < nMax) {
        if (m_nBufferPos == m_nBufferUsed) {
            FillBuffer();
            if (m_nBufferUsed == 0) {
                break;
            }
        }
        size_t nChunk = std::min<size_t>(nMax - nDone, m_nBufferUsed - m_nBufferPos);
        std::memcpy(pBytes + nDone, m_buffer.data() + m_nBufferPos, nChunk);
        m_nBufferPos += nChunk;
        nDone += static_cast<UINT>(nChunk);
    }
    return nDone;
}

void CArchive::Write(const void* lpBuf, UINT nMax) {
    if (m_pFile == nullptr || m_bError) {
        return;
    }
    if (!IsStoring()) {
        FailWrite(EBADF);
        return;
    }
    const auto* pBytes = static_cast<const char*>(lpBuf);
    UINT nDone = 0;
    while (nDone < nMax && !m_bError) {
        // A full buffer is flushed only when more bytes come. With an empty 4096-byte buffer,
        // writing 5000 bytes copies 4096, flushes, and leaves 904 waiting.
        if (m_nBufferUsed == m_buffer.size()) {
            Flush();
        }
        size_t nChunk = std::min<size_t>(nMax - nDone, m_buffer.size() - m_nBufferUsed);
        std::memcpy(m_buffer.data() + m_nBufferUsed, pBytes + nDone, nChunk);
        m_nBufferUsed += nChunk;
        nDone += static_cast<UINT>(nChunk);
    }
}

void CArchive::Flush() {
    if (m_pFile == nullptr || !IsStoring() || m_bError || m_nBufferUsed == 0) {
        return;
    }
    if (!m_pFile->Write(m_buffer.data(), static_cast<UINT>(m_nBufferUsed))) {
        FailWrite(m_pFile->GetLastOsError());
    }
    // The bytes are dropped even when the write failed. The error flag then keeps them from being
    // tried again and ends the loop in Write.
    m_nBufferUsed = 0;
}

void CArchive::Close() {
    // Flush needs the file pointer, so it must come before the detach. When loading it does
    // nothing.
    Flush();
    m_pFile = nullptr;
}

void CArchive::Abort() {
    // Bytes still waiting are discarded, but those flushed earlier are already in the file.
    m_nBufferUsed = 0;
    m_pFile = nullptr;
}

void CArchive::WriteLittleEndian(std::uint64_t value, int nBytes) {
    unsigned char bytes[8];
    for (int i = 0; i < nBytes; ++i) {
        // The lowest byte goes first whatever the machine's byte order: 300 in two bytes is 2C 01.
        // nBytes must not exceed 8.
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    }
    Write(bytes, static_cast<UINT>(nBytes));
}

std::uint64_t CArchive::ReadLittleEndian(int nBytes) {
    unsigned char bytes[8] = {};
    // A value cut short by the end of the file gives 0, not the part that was read.
    if (Read(bytes, static_cast<UINT>(nBytes)) != static_cast<UINT>(nBytes)) {
        FailRead(0);
        return 0;
    }
    std::uint64_t value = 0;
    for (int i = 0; i < nBytes; ++i) {
        value |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    }
    return value;
}

CArchive& CArchive::operator<<(BYTE by) {
    WriteLittleEndian(by, 1);
    return *this;
}
CArchive& CArchive::operator<<(WORD w) {
    WriteLittleEndian(w, 2);
    return *this;
}
CArchive& CArchive::operator<<(int n) {
    return *this << static_cast<UINT>(n);
}
CArchive& CArchive::operator<<(UINT n) {
    WriteLittleEndian(n, 4);
    return *this;
}
CArchive& CArchive::operator<<(float f) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return *this << static_cast<UINT>(bits);
}
CArchive& CArchive::operator<<(double d) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    WriteLittleEndian(bits, 8);
    return *this;
}
CArchive& CArchive::operator<<(const CString& string) {
    auto length = static_cast<std::uint32_t>(string.GetLength());
    // 0xFF and 0xFFFF mark a longer form, so these lengths themselves need the next one: 254 is
    // written as FE, 255 as FF FF 00, and 65535 as FF FF FF FF FF 00 00.
    if (length < 0xFF) {
        *this << static_cast<BYTE>(length);
    } else if (length < 0xFFFF) {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(length);
    } else {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << static_cast<UINT>(length);
    }
    Write(static_cast<LPCTSTR>(string), length);
    return *this;
}

CArchive& CArchive::operator>>(BYTE& by) {
    by = static_cast<BYTE>(ReadLittleEndian(1));
    return *this;
}
CArchive& CArchive::operator>>(WORD& w) {
    w = static_cast<WORD>(ReadLittleEndian(2));
    return *this;
}
CArchive& CArchive::operator>>(int& n) {
    n = static_cast<int>(static_cast<std::uint32_t>(ReadLittleEndian(4)));
    return *this;
}
CArchive& CArchive::operator>>(UINT& n) {
    n = static_cast<UINT>(ReadLittleEndian(4));
    return *this;
}
CArchive& CArchive::operator>>(float& f) {
    auto bits = static_cast<std::uint32_t>(ReadLittleEndian(4));
    std::memcpy(&f, &bits, sizeof f);
    return *this;
}
CArchive& CArchive::operator>>(double& d) {
    std::uint64_t bits = ReadLittleEndian(8);
    std::memcpy(&d, &bits, sizeof d);
    return *this;
}
CArchive& CArchive::operator>>(CString& string) {
    // After an earlier error the length reads as 0 and the string stays empty. If the file ends
    // within the characters, those already read are kept and the error is set.
    string.Empty();
    std::uint32_t length = static_cast<BYTE>(ReadLittleEndian(1));
    if (length == 0xFF) {
        length = static_cast<WORD>(ReadLittleEndian(2));
        if (length == 0xFFFF) {
            length = static_cast<std::uint32_t>(ReadLittleEndian(4));
        }
    }
    // Read in pieces so that a corrupt length cannot ask for more memory than the file holds.
    char chunk[256];
    while (length > 0 && !m_bError) {
        UINT nWanted = std::min<std::uint32_t>(length, sizeof chunk);
        UINT nRead = Read(chunk, nWanted);
        string += CString(chunk, static_cast<int>(nRead));
        if (nRead != nWanted) {
            FailRead(0);
        }
        length -= nRead;
    }
    return *this;
}
