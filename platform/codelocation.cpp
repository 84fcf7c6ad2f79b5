/*
 * Turns a code address into a module file name and an offset by asking the system loader, with the
 * executable's name as fallback.
 */
#include "platform/codelocation.h"

#include <QCoreApplication>
#include <QFileInfo>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

QString executableFileName()
{
    // applicationFilePath() needs an application object; before one exists, Linux can still name
    // the executable through the /proc link.
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
#if defined(Q_OS_LINUX)
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget().section(u'/', -1);
#else
    return {};
#endif
}

} // namespace

CodeLocation locateCode(const void* address)
{
    CodeLocation location;
    if (address) {
#if defined(Q_OS_WIN)
        HMODULE module = nullptr;
        wchar_t path[MAX_PATH];
        // The module's reference count is left unchanged, so the handle need not be freed.
        if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                               static_cast<LPCWSTR>(address), &module)
            && GetModuleFileNameW(module, path, MAX_PATH)) {
            location.moduleFileName = QFileInfo(QString::fromWCharArray(path)).fileName();
            // An HMODULE is the module's load address: 0x401234 in a module at 0x400000 gives
            // offset 0x1234.
            location.offset = reinterpret_cast<quintptr>(address) - reinterpret_cast<quintptr>(module);
        }
#else
        Dl_info info {};
        if (dladdr(address, &info) && info.dli_fbase) {
            location.moduleFileName = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName();
            location.offset = reinterpret_cast<quintptr>(address) - reinterpret_cast<quintptr>(info.dli_fbase);
        }
#endif
    }
    // Reached with an empty name after a null address or a failed lookup, where offset is still 0.
    if (location.moduleFileName.isEmpty())
        location.moduleFileName = executableFileName();
    return location;
}
