/*
 * Builds the other program's path from the folder /proc gives for this executable and executes it;
 * the code after execv runs only on failure.
 */
#include "base/fullprogram.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace FullProgram {

int handOver(char** argv, const char* relativePath, const char* name)
{
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        // readlink writes no terminating null, so the string takes its length from the result.
        std::string path(self, std::size_t(length));
        path.erase(path.rfind('/') + 1);
        path += relativePath;
        ::execv(path.c_str(), argv);
    }
    std::fprintf(stderr, "%s: cannot start %s: %s\n", argv[0] ? argv[0] : name, relativePath, std::strerror(errno));
    return 1;
}

} // namespace FullProgram
