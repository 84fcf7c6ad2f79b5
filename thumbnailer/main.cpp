// vistrel-xyz-thumbnailer SIZE INPUT OUTPUT: writes a PNG thumbnail of the image INPUT (a path
// or a file: URI), its longer side at most SIZE pixels, as file managers run it through the
// vistrel-xyz.thumbnailer entry for XYZ files. It reads what the file holds, whatever its name
// says, as the codec table reads it, and writes the PNG with the table's PNG codec, replacing
// OUTPUT only with a complete file. Status 0 on success (and for --help and --version, which
// write to standard output); 1 with the reason on standard error when the file cannot be read
// or the thumbnail not written; 2 for wrong arguments.

#include "formats/codectable.h"
#include "formats/readingapplication.h"
#include "platform/exceptions.h"
#include "platform/filereplacement.h"
#include "platform/memorystream.h"
#include "platform/platformfaults.h"
#include "thumbnailer/thumbnail.h"

#include <QCoreApplication>

#include <cstdio>
#include <new>
#include <span>

namespace {

const char Usage[] = "Usage: vistrel-xyz-thumbnailer SIZE INPUT OUTPUT\n";

const char Help[] =
    "Writes a PNG thumbnail of the picture INPUT (a path or a file: URI) to OUTPUT, its longer\n"
    "side at most SIZE pixels, the aspect kept and every pixel averaged into it; a picture no\n"
    "larger than SIZE keeps its size. File managers run it for XYZ images through its\n"
    "thumbnailer entry. It reads every format vistrel-xyz reads, by what the file holds.\n"
    "\n"
    "Options:\n"
    "  -h, --help   Shows this help.\n"
    "  --version    Shows the program's version.\n"
    "\n"
    "Exit status: 0 when the thumbnail was written; 1 when the file could not be read or the\n"
    "thumbnail not written (the reason on standard error); 2 when the arguments are wrong.\n";

int failWith(const QString& message, int status)
{
    std::fprintf(stderr, "vistrel-xyz-thumbnailer: %s\n", message.toLocal8Bit().constData());
    return status;
}

// The thumbnail as a PNG file, written whole or not at all.
void writePng(const QImage& thumbnail, const QString& output)
{
    CodecImage image;
    image.size = thumbnail.size();
    image.pixels = thumbnail;
    TMemoryStream encoded;
    CodecTable::byName("PNG")->write(encoded, image, {});
    FileReplacement file(output);
    file.stream().writeBuffer(encoded.bytes().constData(), encoded.bytes().size());
    file.commit();
}

} // namespace

int main(int argc, char** argv)
{
    ReadingApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 2 && (args[1] == QLatin1String("--help") || args[1] == QLatin1String("-h"))) {
        std::fputs(Usage, stdout);
        std::fputs("\n", stdout);
        std::fputs(Help, stdout);
        return 0;
    }
    if (args.size() == 2 && args[1] == QLatin1String("--version")) {
        std::printf("vistrel-xyz-thumbnailer %s\n", VISTREL_VERSION);
        return 0;
    }
    bool sizeOk = false;
    const int size = args.size() == 4 ? args[1].toInt(&sizeOk) : 0;
    if (!sizeOk || size < 1) {
        std::fputs(Usage, stderr);
        std::fputs("Try 'vistrel-xyz-thumbnailer --help'.\n", stderr);
        return 2;
    }
    const QString input = Thumbnail::inputPath(args[2]);
    if (input.isEmpty())
        return failWith(QStringLiteral("not a local file: %1").arg(args[2]), 1);

    application.prepareFor(std::span(&input, 1));
    try {
        const CodecImage picture = CodecTable::readFile(input, CodecForm::Stored);
        if (picture.pixels.isNull())
            return failWith(QStringLiteral("%1: the picture has no pixels (%2 x %3)")
                                .arg(input)
                                .arg(picture.size.width())
                                .arg(picture.size.height()),
                            1);
        writePng(Thumbnail::scaledDown(picture.pixels, size), args[3]);
    } catch (const Exception& e) {
        return failWith(QStringLiteral("%1: %2").arg(input, e.shellMessage()), 1);
    } catch (const std::bad_alloc&) {
        return failWith(QStringLiteral("%1: %2").arg(input, faultShellText(PlatformFault::OutOfResources)), 1);
    }
    return 0;
}
