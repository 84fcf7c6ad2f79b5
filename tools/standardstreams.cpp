#include "tools/standardstreams.h"

#include "imaging/imagelimits.h"
#include "platform/platformfaults.h"
#include "platform/systemerror.h"

#include <cerrno>

#include <unistd.h>

namespace StandardStreams {

namespace {

constexpr qint64 PieceBytes = 1 << 20;

} // namespace

QString inputName(const QString& input)
{
    return input == Dash ? QStringLiteral("standard input") : input;
}

QString outputName(const QString& output)
{
    return output == Dash ? QStringLiteral("standard output") : output;
}

QByteArray readInput()
{
    QByteArray bytes;
    for (;;) {
        // One byte beyond the bound tells a file that is too large.
        const qint64 room = std::min(PieceBytes, ImageLimits::MaxFileBytes + 1 - bytes.size());
        if (room <= 0)
            break;
        const qsizetype before = bytes.size();
        bytes.resize(before + room);
        const ssize_t got = ::read(STDIN_FILENO, bytes.data() + before, size_t(room));
        if (got < 0 && errno == EINTR) {
            bytes.resize(before);
            continue;
        }
        if (got < 0)
            raiseFault(PlatformFault::FRead, {inputName(Dash), SystemError::reason(errno)});
        bytes.resize(before + got);
        if (got == 0)
            break;
    }
    ImageLimits::checkFileBytes(bytes.size());
    return bytes;
}

void writeOutput(const QByteArray& bytes)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        const ssize_t put = ::write(STDOUT_FILENO, bytes.constData() + written, size_t(bytes.size() - written));
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            raiseFault(PlatformFault::FWrite, {outputName(Dash), SystemError::writeReason(errno)});
        written += put;
    }
}

} // namespace StandardStreams
