/*
 * Finds the metafile player and turns the failures it reports back into exceptions. player()
 * prefers the one given to use() and otherwise loads the module, whose path is taken from the
 * running program's folder and not from the working directory. Failures arrive as plain character
 * fields, which raise() copies into strings and matches by family and cause to the program's own
 * fault tables.
 */
#include "formats/metafileplayers.h"

#include "base/filepaths.h"
#include "base/platformfaults.h"
#include "raster/imagingfaults.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace MetafilePlayers {

namespace {

std::atomic<const VistrelMetafilePlayer*> carried = nullptr;

std::filesystem::path programFolder()
{
#if defined(_WIN32)
    std::wstring name(32768, L'\0');
    // The call returns the number of characters it wrote, which trims the buffer to the path
    // itself.
    name.resize(GetModuleFileNameW(nullptr, name.data(), DWORD(name.size())));
    return std::filesystem::path(name).parent_path();
#else
    std::error_code ignored;
    return std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path();
#endif
}

// The module's player, or the reason why there is none.
struct Loaded {
    const VistrelMetafilePlayer* player = nullptr;
    std::string failure;
};

Loaded load()
{
    const std::filesystem::path module = (programFolder() / VISTREL_METAFILE_PLAYER).lexically_normal();
    const std::string name = FilePaths::utf8(module);
#if defined(_WIN32)
    HMODULE handle = LoadLibraryW(module.c_str());
    if (!handle)
        return {nullptr, name + ": cannot be loaded"};
    const auto entry = reinterpret_cast<VistrelMetafilePlayerEntry>(GetProcAddress(handle, VISTREL_METAFILE_PLAYER_ENTRY));
#else
    void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return {nullptr, ::dlerror()};
    const auto entry = reinterpret_cast<VistrelMetafilePlayerEntry>(::dlsym(handle, VISTREL_METAFILE_PLAYER_ENTRY));
#endif
    const VistrelMetafilePlayer* player = entry ? entry() : nullptr;
    // A module without the entry symbol ends here too, with a null player. The version is compared
    // before any of the player's functions is called.
    if (!player || player->abiVersion != VISTREL_METAFILE_PLAYER_ABI)
        return {nullptr, name + ": not a metafile player of this version"};
    // The module stays loaded to the program's end: failures it raised may still be on their way.
    return {player, {}};
}

// Stops at the first zero byte, or at the field's full size when there is none, so an unterminated
// field is not read past its end.
std::string_view text(const char* field, std::size_t room)
{
    return std::string_view(field, std::find(field, field + room, '\0'));
}

} // namespace

void use(const VistrelMetafilePlayer& player)
{
    // Only the address is kept, so the player must outlive its use.
    carried = &player;
}

const VistrelMetafilePlayer& player()
{
    if (const VistrelMetafilePlayer* own = carried)
        return *own;
    // Threads that arrive together wait for a single load(). Its outcome is kept, failure
    // included: a module that could not be loaded is not tried again, and each later call raises
    // the same reason.
    static const Loaded loaded = load();
    if (!loaded.player)
        raiseFault(ImagingFault::NoMetafilePlayer, {loaded.failure});
    return *loaded.player;
}

void raise(const VistrelMetafileFailure& failure)
{
    const std::string_view family = text(failure.family, sizeof failure.family);
    std::string message(text(failure.message, sizeof failure.message));
    std::string shellMessage(text(failure.shellMessage, sizeof failure.shellMessage));
    for (const FailureFamily* known : {&PlatformFaults, &ImagingFaults}) {
        // The cause is an index into the family's entries. One out of range, like an unknown
        // family, ends in the plain Exception below with the same texts.
        if (family == known->name && failure.cause >= 0 && std::size_t(failure.cause) < known->entries.size())
            known->entries[std::size_t(failure.cause)].raise(std::move(message), std::move(shellMessage),
                                                              {known->name, failure.cause});
    }
    throw Exception(std::move(message), std::move(shellMessage));
}

} // namespace MetafilePlayers
