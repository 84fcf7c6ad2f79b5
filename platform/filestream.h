#pragma once

#include "platform/stream.h"

#include <QString>

// A stream over a file of the file system.
//  - OpenRead: an existing regular file, for reading only; other programs may read it but
//    (on Windows) not write it while it is open. A refusal raises EFOpenError
//    "Datei %s kann nicht geöffnet werden. %s" with the full path and the system's text.
//  - Create: a new or emptied file for writing; a refusal raises EFCreateError.
class TFileStream : public TStream {
public:
    enum class Mode { OpenRead, Create };

    TFileStream(const QString& fileName, Mode mode);
    ~TFileStream() override;

    qint64 read(void* buffer, qint64 count) override;
    qint64 write(const void* buffer, qint64 count) override;
    qint64 seek(qint64 offset, Origin origin) override;
    // Makes the system write what was written through to the disk; false when it cannot.
    bool flushToDisk();

private:
#if defined(Q_OS_WIN)
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};
