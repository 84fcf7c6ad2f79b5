#pragma once

#include "base/stream.h"

#include <filesystem>
#include <string>

// A stream over a file of the file system.
//  - OpenRead: an existing regular file, for reading only; other programs may read it but
//    (on Windows) not write it while it is open. A refusal raises EFOpenError
//    "Datei %s kann nicht geöffnet werden. %s" with the full path and the system's text (in the
//    shell's text "cannot open %s: %s", the name shownName and the C library's English words).
//  - Create: a new or emptied file for writing; a refusal raises EFCreateError likewise.
// A read or write that the system refuses with an error (a failing disk, a full one) raises
// EReadError "Stream-Lesefehler" or EWriteError "Stream-Schreibfehler", whose shell texts name
// shownName and the system's reason ("cannot write out.xyz: no space left on device"); reaching
// the end of the file is no error: read() answers the bytes there were.
class TFileStream : public TStream {
public:
    enum class Mode { OpenRead, Create };

    // shownName: the file as the shell's texts of its failures name it (UTF-8); the file's name
    // as given when empty.
    TFileStream(const std::filesystem::path& fileName, Mode mode, std::string shownName = {});
    ~TFileStream() override;

    std::int64_t read(void* buffer, std::int64_t count) override;
    std::int64_t write(const void* buffer, std::int64_t count) override;
    std::int64_t seek(std::int64_t offset, Origin origin) override;
    // Makes the system write what was written through to the disk; raises EWriteError as write()
    // does when it cannot.
    void flushToDisk();

private:
    std::string shownName_;
#if defined(_WIN32)
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};
