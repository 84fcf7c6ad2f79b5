/*
 * Gathers the results of workers that finish in any order and writes their lines in input order,
 * with a live count below them if asked for. finished() stores a line under its input's index, and
 * writeFinishedLines() releases lines from the first unreported input onward. One mutex covers the
 * counts, the lines and the stream; the private methods expect it to be held already. After
 * stopped(), finished() and warn() return without writing.
 */
#include "tools/progress.h"

Progress::Progress(std::FILE* out, std::vector<std::string> inputs, std::vector<std::string> outputs, bool showLine,
                   bool verbose)
    : out_(out), inputs_(std::move(inputs)), outputs_(std::move(outputs)), lines_(inputs_.size()),
      done_(inputs_.size()), showLine_(showLine), verbose_(verbose)
{
}

void Progress::finished(size_t index, Outcome outcome, const std::string& message)
{
    const std::lock_guard<std::mutex> guard(lock_);
    if (stopped_)
        return;
    // Set even when no line is stored, since an input without a line must not hold back those
    // after it. Each index may finish once, or the counts go wrong.
    done_[index] = true;
    switch (outcome) {
    case Outcome::Converted:
        ++converted_;
        if (verbose_)
            lines_[index] = inputs_[index] + " -> " + outputs_[index];
        break;
    case Outcome::Failed:
        ++failed_;
        lines_[index] = inputs_[index] + ": " + message;
        break;
    case Outcome::Skipped:
        ++skipped_;
        if (verbose_)
            lines_[index] = inputs_[index] + ": skipped, " + outputs_[index] + " exists";
        break;
    }
    writeFinishedLines(false);
    if (showLine_)
        drawLine();
    std::fflush(out_);
}

void Progress::writeFinishedLines(bool everywhere)
{
    bool cleared = false;
    // If input 1 finishes before input 0, the loop breaks at 0 and writes nothing; once 0
    // finishes, both lines go out. With everywhere, gaps are passed over and nextToReport_ stays
    // at the first one.
    for (size_t i = nextToReport_; i < done_.size(); ++i) {
        if (!done_[i]) {
            if (!everywhere)
                break;
            continue;
        }
        if (i == nextToReport_)
            ++nextToReport_;
        std::optional<std::string>& line = lines_[i];
        if (!line)
            continue;
        // Clears the progress line once, before the first line written; later lines start on a
        // fresh row. lineShown_ stays true because the caller draws the line again.
        if (lineShown_ && !cleared) {
            std::fputs("\r\033[K", out_);
            cleared = true;
        }
        std::fputs(line->c_str(), out_);
        std::fputc('\n', out_);
        line.reset();
    }
}

void Progress::warn(const std::string& input, const std::string& message)
{
    const std::lock_guard<std::mutex> guard(lock_);
    if (stopped_)
        return;
    if (lineShown_)
        std::fputs("\r\033[K", out_);
    std::fprintf(out_, "%s: warning: %s\n", input.c_str(), message.c_str());
    if (lineShown_)
        drawLine();
    std::fflush(out_);
}

void Progress::drawLine()
{
    // The escape at the end erases what a longer earlier text left to the right.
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
    // Called before the lock is taken, because clearLine() locks the same mutex and std::mutex
    // cannot be locked twice by one thread.
    clearLine();
    const std::lock_guard<std::mutex> guard(lock_);
    std::fprintf(out_, "%d converted, %d failed, %d skipped\n", converted_, failed_, skipped_);
    std::fflush(out_);
}

void Progress::stopped(const char* signal)
{
    const std::lock_guard<std::mutex> guard(lock_);
    if (stopped_)
        return;
    stopped_ = true;
    // The progress line stays as it stood, ended; the lines below it start on their own.
    if (lineShown_)
        std::fputs("\n", out_);
    // Reset before the lines are written, so writeFinishedLines() does not try to erase a progress
    // line that has already been ended.
    lineShown_ = false;
    writeFinishedLines(true);
    std::fprintf(out_, "stopped by %s: %d of %zu files finished\n", signal, converted_ + failed_ + skipped_,
                 done_.size());
    std::fflush(out_);
}
