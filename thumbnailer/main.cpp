// vistrel-xyz-thumbnailer SIZE INPUT OUTPUT: writes a PNG thumbnail of the image INPUT (a path
// or a file: URI), its longer side at most SIZE pixels, as file managers run it through the
// vistrel-xyz.thumbnailer entry for XYZ files. It reads what the file holds, whatever its name
// says, as the codec table reads it. Status 0 on success; 1 with the reason on standard error
// when the file cannot be read or the thumbnail not written; 2 for wrong arguments.

#include "formats/codectable.h"
#include "platform/exceptions.h"
#include "thumbnailer/thumbnail.h"

#include <QCoreApplication>
#include <QImageWriter>

#include <cstdio>
#include <new>

namespace {

int failWith(const QString& message, int status)
{
    std::fprintf(stderr, "vistrel-xyz-thumbnailer: %s\n", message.toLocal8Bit().constData());
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool sizeOk = false;
    const int size = args.size() == 4 ? args[1].toInt(&sizeOk) : 0;
    if (!sizeOk || size < 1)
        return failWith(QStringLiteral("usage: vistrel-xyz-thumbnailer SIZE INPUT OUTPUT"), 2);
    const QString input = Thumbnail::inputPath(args[2]);
    if (input.isEmpty())
        return failWith(QStringLiteral("not a local file: %1").arg(args[2]), 1);

    QImage thumbnail;
    try {
        const CodecImage picture = CodecTable::readFile(input, CodecForm::Stored);
        if (picture.pixels.isNull())
            return failWith(QStringLiteral("%1: no pixels").arg(input), 1);
        thumbnail = Thumbnail::scaledDown(picture.pixels, size);
    } catch (const Exception& e) {
        return failWith(QStringLiteral("%1: %2").arg(input, e.message()), 1);
    } catch (const std::bad_alloc&) {
        return failWith(QStringLiteral("%1: out of memory").arg(input), 1);
    }

    QImageWriter writer(args[3], "png");
    if (!writer.write(thumbnail))
        return failWith(QStringLiteral("%1: %2").arg(args[3], writer.errorString()), 1);
    return 0;
}
