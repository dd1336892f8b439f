#include "platform/PosixFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

PosixFile::~PosixFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

PosixFile::PosixFile(PosixFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_missing(other.m_missing)
    , m_error(std::move(other.m_error))
{}

PosixFile& PosixFile::operator=(PosixFile&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_missing = other.m_missing;
        m_error = std::move(other.m_error);
    }
    return *this;
}

void PosixFile::fail()
{
    const int code = errno;
    m_missing = code == ENOENT || code == ENOTDIR;
    m_error = QString::fromLocal8Bit(std::strerror(code));
}

PosixFile PosixFile::open(const QString& path, int flags)
{
    PosixFile file;
    if (path.isEmpty()) {
        errno = ENOENT;
        file.fail();
        return file;
    }
    do {
        file.m_fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC | O_NONBLOCK);
    } while (file.m_fd < 0 && errno == EINTR);
    if (file.m_fd < 0)
        file.fail();
    return file;
}

std::optional<qint64> PosixFile::regularSize()
{
    struct stat status = {};
    if (::fstat(m_fd, &status) != 0) {
        fail();
        return std::nullopt;
    }
    if (!S_ISREG(status.st_mode))
        return std::nullopt;
    return qint64(status.st_size);
}

qint64 PosixFile::readAt(char* data, qint64 size, qint64 offset)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t got = ::pread(m_fd, data + done, size_t(size - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            fail();
            return -1;
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

bool PosixFile::writeAt(const char* data, qint64 size, qint64 offset)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t put = ::pwrite(m_fd, data + done, size_t(size - done), off_t(offset + done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            if (put == 0)
                errno = EIO;
            fail();
            return false;
        }
        done += put;
    }
    return true;
}

bool PosixFile::close()
{
    if (m_fd < 0)
        return true;
    const int fd = std::exchange(m_fd, -1);
    // The descriptor is gone even when close fails; it must not be closed again.
    if (::close(fd) != 0 && errno != EINTR) {
        fail();
        return false;
    }
    return true;
}
