#include "tools/progress.h"

Progress::Progress(std::FILE* out, std::vector<QString> inputs, bool showLine)
    : out_(out), inputs_(std::move(inputs)), messages_(inputs_.size()), done_(inputs_.size()), showLine_(showLine)
{
}

void Progress::finished(size_t index, Outcome outcome, const QString& message)
{
    const std::lock_guard<std::mutex> guard(lock_);
    done_[index] = true;
    switch (outcome) {
    case Outcome::Converted:
        ++converted_;
        break;
    case Outcome::Failed:
        ++failed_;
        messages_[index] = message;
        break;
    case Outcome::Skipped:
        ++skipped_;
        break;
    }
    bool wrote = false;
    for (; nextToReport_ < done_.size() && done_[nextToReport_]; ++nextToReport_) {
        std::optional<QString>& failure = messages_[nextToReport_];
        if (!failure)
            continue;
        if (lineShown_ && !wrote)
            std::fputs("\r\033[K", out_);
        std::fprintf(out_, "%s: %s\n", inputs_[nextToReport_].toLocal8Bit().constData(), failure->toUtf8().constData());
        failure.reset();
        wrote = true;
    }
    if (showLine_)
        drawLine();
    std::fflush(out_);
}

void Progress::warn(const QString& input, const QString& message)
{
    const std::lock_guard<std::mutex> guard(lock_);
    if (lineShown_)
        std::fputs("\r\033[K", out_);
    std::fprintf(out_, "%s: warning: %s\n", input.toLocal8Bit().constData(), message.toUtf8().constData());
    if (lineShown_)
        drawLine();
    std::fflush(out_);
}

void Progress::drawLine()
{
    std::fprintf(out_, "\r%d of %zu files, %d failed\033[K", converted_ + failed_ + skipped_, done_.size(), failed_);
    lineShown_ = true;
}

void Progress::clearLine()
{
    const std::lock_guard<std::mutex> guard(lock_);
    if (lineShown_)
        std::fputs("\r\033[K", out_);
    lineShown_ = false;
    std::fflush(out_);
}

void Progress::summarize()
{
    clearLine();
    const std::lock_guard<std::mutex> guard(lock_);
    std::fprintf(out_, "%d converted, %d failed, %d skipped\n", converted_, failed_, skipped_);
    std::fflush(out_);
}
