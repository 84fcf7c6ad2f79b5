/*
 * Owns the one Qt application object, begun as a QCoreApplication and replaced at most once, when
 * a file needs text drawn.
 */
#include "formats/readingapplication.h"

#include "formats/codectable.h"

#include <QGuiApplication>

#include <algorithm>

namespace {

void dropQtMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

ReadingApplication::ReadingApplication(int& argc, char** argv) : argc_(argc), argv_(argv)
{
    // Installed first, so that messages from the application's own construction are dropped too.
    qInstallMessageHandler(dropQtMessages);
    application_ = std::make_unique<QCoreApplication>(argc, argv);
}

ReadingApplication::~ReadingApplication() = default;

void ReadingApplication::prepareFor(std::span<const QString> fileNames)
{
    if (drawsText_)
        return;
    const bool needed = std::ranges::any_of(fileNames, [](const QString& fileName) {
        if (fileName == QLatin1String("-"))
            return true;
        const Codec* codec = CodecTable::codecForFile(fileName);
        return codec && codec->drawsText;
    });
    if (!needed)
        return;
    // Metafiles are played onto images, which needs fonts but no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt allows one application object at a time: assigning directly would build the second while
    // the first still lives.
    application_.reset();
    application_ = std::make_unique<QGuiApplication>(argc_, argv_);
    drawsText_ = true;
}
