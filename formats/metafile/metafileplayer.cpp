/*
 * Offers the reading and painting of metafiles as a table of plain functions that report failure
 * by a 0 result and a filled-in struct. open() parses bytes into a heap object and hands it out as
 * an opaque pointer, render() paints that object into pixels the caller owns, and close() frees
 * it. open() and render() go through paintingThread() and guarded(), in that order, so a failure
 * is caught on the thread that raised it. prepare() belongs before them, since it decides whether
 * a thread of the player's own is needed.
 */
#include "formats/metafile/metafileplayer.h"

#include "base/exceptions.h"
#include "base/platformfaults.h"
#include "formats/metafile/metafileformat.h"
#include "formats/metafile/qtthread.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <string_view>

namespace {

// Where the program has no Qt application object, the player's own thread holds one and does
// every painting (qtthread.h). Kept to the process's end when finish() is not called: a thread
// still holding Qt then ends with the process.
QtThread* qtThread = nullptr;

// A repeated call keeps the thread that is there. In a program with a Qt application object
// qtThread stays null, and work runs on the caller's thread.
void prepare()
{
    if (!QCoreApplication::instance() && !qtThread)
        qtThread = new QtThread;
}

void finish()
{
    delete qtThread;
    // Null again, so that a later prepare() starts a new thread and paintingThread() does not use
    // the deleted one.
    qtThread = nullptr;
}

// Runs work where Qt's work happens: on the player's own thread where it has one, else here.
void paintingThread(const std::function<void()>& work)
{
    if (qtThread)
        qtThread->run(work);
    else
        work();
}

void copyText(char* field, std::size_t room, std::string_view text)
{
    // One byte is kept for the terminator: with room 8, a text of 10 bytes is cut to 7 and the
    // zero goes to index 7.
    const std::size_t length = std::min(text.size(), room - 1);
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

void describe(VistrelMetafileFailure* failure, const char* family, int cause, const char* className,
              std::string_view message, std::string_view shellMessage)
{
    copyText(failure->family, sizeof failure->family, family ? family : "");
    failure->cause = cause;
    copyText(failure->className, sizeof failure->className, className);
    copyText(failure->message, sizeof failure->message, message);
    copyText(failure->shellMessage, sizeof failure->shellMessage, shellMessage);
}

// Runs work, answering 1, or describes what it raised and answers 0: nothing is thrown across the
// boundary.
template <class Work>
int guarded(VistrelMetafileFailure* failure, Work&& work)
{
    try {
        work();
        return 1;
    } catch (const Exception& e) {
        describe(failure, e.cause().family, e.cause().code, e.className(), e.message(), e.shellMessage());
    } catch (const std::bad_alloc&) {
        const std::size_t cause = std::size_t(PlatformFault::OutOfResources);
        describe(failure, PlatformFaults.name, int(cause), "EOutOfResources", PlatformFaults.message(cause),
                 PlatformFaults.shellMessage(cause));
    } catch (const std::exception& e) {
        describe(failure, nullptr, -1, "Exception", e.what(), e.what());
    }
    return 0;
}

int open(const unsigned char* bytes, size_t size, void** metafile, int* width, int* height,
         VistrelMetafileFailure* failure)
{
    const auto read = [&] {
        auto* loaded = new LoadedMetafile(
            MetafileFormat::read(QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size))));
        *metafile = loaded;
        *width = loaded->frame.width();
        *height = loaded->frame.height();
    };
    // Written by the work and read after it, so paintingThread() must not return before the work
    // has run.
    int done = 0;
    paintingThread([&] { done = guarded(failure, read); });
    return done;
}

int render(void* metafile, unsigned char* pixels, ptrdiff_t stride, VistrelMetafileFailure* failure)
{
    const auto play = [&] {
        const auto& loaded = *static_cast<const LoadedMetafile*>(metafile);
        const QSize frame = loaded.frame;
        // Wraps the caller's buffer without copying; stride is the distance between rows in bytes,
        // which may exceed width * 4.
        QImage target(pixels, frame.width(), frame.height(), stride, QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::transparent);
        {
            // The painter's scope ends before the conversion below, as an image must not change
            // its format while being painted on.
            QPainter painter(&target);
            MetafileFormat::play(loaded, painter, target.rect());
        }
        target.convertTo(QImage::Format_ARGB32);
        // The conversion may have moved the image to memory of its own; its rows then go back one
        // by one, because the two strides can differ.
        if (target.constBits() != pixels) {
            for (int y = 0; y < frame.height(); ++y)
                std::memcpy(pixels + y * stride, target.constScanLine(y), std::size_t(frame.width()) * 4);
        }
    };
    int done = 0;
    paintingThread([&] { done = guarded(failure, play); });
    return done;
}

void close(void* metafile)
{
    delete static_cast<LoadedMetafile*>(metafile);
}

// Filled by position, so the order must follow the struct's fields.
const VistrelMetafilePlayer Player{VISTREL_METAFILE_PLAYER_ABI, prepare, finish, open, render, close};

} // namespace

extern "C" __attribute__((visibility("default"))) const VistrelMetafilePlayer* vistrel_metafile_player(void)
{
    return &Player;
}
