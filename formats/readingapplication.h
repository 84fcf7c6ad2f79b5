#pragma once

#include <QString>

#include <memory>
#include <span>

class QCoreApplication;

// The application object of a command-line program that reads pictures through the codec table:
// a plain QCoreApplication, which starts in a few milliseconds, made over as a QGuiApplication on
// the offscreen platform (fonts, no display) only when a file to be read draws text (a metafile,
// Codec::drawsText), since Qt's fonts need one. Made in the main thread before any other thread.
// The programs report on standard error only what they were asked to do and why a file failed:
// Qt's own notes (such as the offscreen platform's) are not for their users, and are dropped.
class ReadingApplication {
public:
    ReadingApplication(int& argc, char** argv);
    ReadingApplication(const ReadingApplication&) = delete;
    ReadingApplication& operator=(const ReadingApplication&) = delete;
    ~ReadingApplication();

    // Makes the application over as a QGuiApplication when one of fileNames is read by a codec
    // that draws text, or is "-" (standard input, whose bytes are not known yet). Looks at each
    // file's first bytes only. Call before reading, with no other thread running.
    void prepareFor(std::span<const QString> fileNames);

private:
    int& argc_;
    char** argv_;
    std::unique_ptr<QCoreApplication> application_;
    bool drawsText_ = false;
};
