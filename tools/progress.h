#pragma once

#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// What the converter tells of a run on standard error, safe to call from the workers:
//  - each warning about a file converted all the same as "INPUT: warning: message", at once;
//  - each failure as "INPUT: message", and with verbose each file converted as
//    "INPUT -> OUTPUT" and each skipped as "INPUT: skipped, OUTPUT exists", in the order of the
//    inputs whatever order the workers finish in (a line is written once every input before it
//    has finished);
//  - on a terminal, one line kept up to date: "N of M files, F failed";
//  - at the end, on request, one summary line: "C converted, F failed, S skipped";
//  - when a signal stops the run: the progress line ended where it stood, the lines of the files
//    finished so far, and "stopped by SIGNAL: N of M files finished"; nothing after that.
class Progress {
public:
    enum class Outcome { Converted, Failed, Skipped };

    // inputs and outputs: the names the lines give the files (UTF-8), in order. showLine: whether to keep
    // the progress line (only for a terminal: it is rewritten in place with carriage returns).
    Progress(std::FILE* out, std::vector<std::string> inputs, std::vector<std::string> outputs, bool showLine,
             bool verbose);

    // Input index has finished; message: the reason it failed.
    void finished(size_t index, Outcome outcome, const std::string& message = {});
    // input is converted all the same, but the user should know message.
    void warn(const std::string& input, const std::string& message);
    // Takes the progress line away and writes the summary line.
    void summarize();
    // Takes the progress line away.
    void clearLine();
    // The run is being stopped by signal (its name, "SIGINT"): says so, and how far it came.
    void stopped(const char* signal);

    int converted() const { return converted_; }
    int failed() const { return failed_; }
    int skipped() const { return skipped_; }

private:
    void drawLine();
    // Writes the lines of the inputs finished, in order, up to the first one still running; all
    // of them that are finished with everywhere.
    void writeFinishedLines(bool everywhere);

    std::mutex lock_;
    std::FILE* out_;
    std::vector<std::string> inputs_;
    std::vector<std::string> outputs_;
    std::vector<std::optional<std::string>> lines_;
    std::vector<bool> done_;
    size_t nextToReport_ = 0;
    bool showLine_;
    bool verbose_;
    bool lineShown_ = false;
    bool stopped_ = false;
    int converted_ = 0;
    int failed_ = 0;
    int skipped_ = 0;
};
