#pragma once

#include <QString>

#include <cstdio>
#include <mutex>
#include <optional>
#include <vector>

// What the converter tells of a run on standard error, safe to call from the workers:
//  - each warning about a file converted all the same as "INPUT: warning: message", at once;
//  - each failure as "INPUT: message", in the order of the inputs whatever order the workers
//    finish in (a line is written once every input before it has finished);
//  - on a terminal, one line kept up to date: "N of M files, F failed";
//  - at the end, on request, one summary line: "C converted, F failed, S skipped".
class Progress {
public:
    enum class Outcome { Converted, Failed, Skipped };

    // inputs: the names the failure lines start with, in order. showLine: whether to keep the
    // progress line (only for a terminal: it is rewritten in place with carriage returns).
    Progress(std::FILE* out, std::vector<QString> inputs, bool showLine);

    // Input index has finished; message: the reason it failed.
    void finished(size_t index, Outcome outcome, const QString& message = {});
    // input is converted all the same, but the user should know message.
    void warn(const QString& input, const QString& message);
    // Takes the progress line away and writes the summary line.
    void summarize();
    // Takes the progress line away.
    void clearLine();

    int converted() const { return converted_; }
    int failed() const { return failed_; }
    int skipped() const { return skipped_; }

private:
    void drawLine();

    std::mutex lock_;
    std::FILE* out_;
    std::vector<QString> inputs_;
    std::vector<std::optional<QString>> messages_;
    std::vector<bool> done_;
    size_t nextToReport_ = 0;
    bool showLine_;
    bool lineShown_ = false;
    int converted_ = 0;
    int failed_ = 0;
    int skipped_ = 0;
};
