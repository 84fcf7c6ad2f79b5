#include "tools/outputfile.h"

#include "platform/filereplacement.h"
#include "tools/interruption.h"

OutputFile::OutputFile(const QString& fileName)
{
    Interruption::addTemporary([&] {
        file_ = std::make_unique<FileReplacement>(fileName);
        return file_->temporaryFileName();
    });
    temporary_ = file_->temporaryFileName();
}

OutputFile::~OutputFile()
{
    file_.reset();
    Interruption::forgetTemporary(temporary_);
}

TStream& OutputFile::stream()
{
    return file_->stream();
}

void OutputFile::commit()
{
    file_->commit();
}
