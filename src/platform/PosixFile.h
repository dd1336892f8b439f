#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// A file held by its descriptor, for the places that touch thousands of files a few bytes each
// (a mass re-tag): there QFile's buffers, checks and error strings are most of the cost. Every
// read and write is positioned, so nothing depends on a file offset. Closed with the object.
class PosixFile
{
public:
    PosixFile() = default;
    ~PosixFile();
    PosixFile(PosixFile&& other) noexcept;
    PosixFile& operator=(PosixFile&& other) noexcept;
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    // Opens `path` with the flags of open(2) (close-on-exec added, and non-blocking, so that a
    // pipe named like a song never stalls the caller). When it fails, isOpen() is false and
    // error() says why.
    static PosixFile open(const QString& path, int flags);

    bool isOpen() const { return m_fd >= 0; }
    // The system's text for the last failure ("Permission denied").
    const QString& error() const { return m_error; }
    // Whether the last failure was that the file or a folder of its path does not exist.
    bool missing() const { return m_missing; }

    // The size of a regular file; nothing for anything else (a folder, a device, a pipe) or
    // when the file cannot be examined.
    std::optional<qint64> regularSize();
    // Reads up to `size` bytes at `offset`; fewer only where the file ends. -1 on a failure.
    qint64 readAt(char* data, qint64 size, qint64 offset);
    // Writes all `size` bytes at `offset`.
    bool writeAt(const char* data, qint64 size, qint64 offset);
    // Closes the file; false when the close reports a failure of an earlier write.
    bool close();

private:
    void fail();

    int m_fd = -1;
    bool m_missing = false;
    QString m_error;
};
