#include "formats/metafile/metafileplayer.h"

#include "base/exceptions.h"
#include "base/platformfaults.h"
#include "formats/metafile/metafileformat.h"

#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

namespace {

void dropQtMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

// The application object prepare() made, where the program had none.
QGuiApplication* ownApplication = nullptr;

// Metafiles draw text, and Qt's fonts need a QGuiApplication: one on the offscreen platform
// (fonts, no display) where the program has none. The programs report on standard error only
// what they were asked to do and why a file failed: Qt's own notes are not for their users.
void prepare()
{
    if (QCoreApplication::instance())
        return;
    qInstallMessageHandler(dropQtMessages);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "vistrel2000";
    static char* argv[] = {name, nullptr};
    ownApplication = new QGuiApplication(argc, argv);
}

void finish()
{
    delete ownApplication;
    ownApplication = nullptr;
}

void copyText(char* field, std::size_t room, std::string_view text)
{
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
    return guarded(failure, [&] {
        auto* loaded = new LoadedMetafile(
            MetafileFormat::read(QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size))));
        *metafile = loaded;
        *width = loaded->frame.width();
        *height = loaded->frame.height();
    });
}

int render(void* metafile, unsigned char* pixels, ptrdiff_t stride, VistrelMetafileFailure* failure)
{
    return guarded(failure, [&] {
        const auto& loaded = *static_cast<const LoadedMetafile*>(metafile);
        const QSize frame = loaded.frame;
        QImage target(pixels, frame.width(), frame.height(), stride, QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::transparent);
        {
            QPainter painter(&target);
            MetafileFormat::play(loaded, painter, target.rect());
        }
        target.convertTo(QImage::Format_ARGB32);
        if (target.constBits() != pixels) {
            for (int y = 0; y < frame.height(); ++y)
                std::memcpy(pixels + y * stride, target.constScanLine(y), std::size_t(frame.width()) * 4);
        }
    });
}

void close(void* metafile)
{
    delete static_cast<LoadedMetafile*>(metafile);
}

const VistrelMetafilePlayer Player{VISTREL_METAFILE_PLAYER_ABI, prepare, finish, open, render, close};

} // namespace

extern "C" __attribute__((visibility("default"))) const VistrelMetafilePlayer* vistrel_metafile_player(void)
{
    return &Player;
}
