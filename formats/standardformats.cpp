#include "formats/standardformats.h"

#include "formats/codectable.h"
#include "imaging/fileformats.h"
#include "imaging/graphic.h"

#include <span>

namespace {

void registerEntry(const CodecTable::Entry& entry)
{
    for (const CodecTable::RegistryName& name : entry.names)
        fileFormats().add(QString::fromUtf8(name.extension), QString::fromUtf8(name.description), entry.kind());
}

} // namespace

StandardFormats::StandardFormats()
{
    // The built-in entries once per process, like the registry they belong to.
    static const bool builtIn = [] {
        for (const CodecTable::Entry& entry : CodecTable::entries()) {
            if (entry.builtIn)
                registerEntry(entry);
        }
        return true;
    }();
    (void)builtIn;
    for (const CodecTable::Entry& entry : CodecTable::entries()) {
        if (!entry.builtIn)
            registerEntry(entry);
    }
}

StandardFormats::~StandardFormats()
{
    // In reverse order; clang 14 cannot compile std::views::reverse over libstdc++ 12's span.
    const std::span<const CodecTable::Entry> entries = CodecTable::entries();
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (!entry->builtIn)
            fileFormats().remove(entry->kind());
    }
}
