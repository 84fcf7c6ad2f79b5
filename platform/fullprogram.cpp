/*
 * Replaces the running process with a program located relative to its own executable's folder. On
 * success it does not return, so returning means failure.
 */
#include "platform/fullprogram.h"

#include <climits>
#include <string>
#include <unistd.h>

namespace FullProgram {

void replaceProcess(char** argv, const char* relativePath)
{
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return;
    std::string path(self, std::size_t(length));
    path.erase(path.rfind('/') + 1);
    path += relativePath;
    ::execv(path.c_str(), argv);
}

} // namespace FullProgram
