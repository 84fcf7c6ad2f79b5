/*
 * Ties a file being written to its entry in the interruption watch: the constructor enters the
 * temporary name, and the destructor withdraws it unless commit() has handed the file to pending.
 */
#include "tools/outputfile.h"

#include "base/filereplacement.h"
#include "tools/interruption.h"
#include "tools/pendingreplacements.h"

OutputFile::OutputFile(const std::filesystem::path& fileName) : target_(fileName)
{
    Interruption::addTemporary([&] {
        file_ = std::make_unique<FileReplacement>(fileName);
        return file_->temporaryFileName();
    });
    temporary_ = file_->temporaryFileName();
}

OutputFile::~OutputFile()
{
    if (!file_)
        return; // pending holds it
    // The file goes first and its name after it, so the watch knows the name for as long as the
    // file object lives.
    file_.reset();
    Interruption::forgetTemporary(temporary_);
}

TStream& OutputFile::stream()
{
    return file_->stream();
}

void OutputFile::commit(PendingReplacements* pending)
{
    if (!pending || !file_->replacesFile()) {
        file_->commit();
        return;
    }
    file_->closeUnflushed();
    pending->hold(std::move(file_), target_);
}
