#include "tools/conversion.h"

#include "formats/codectable.h"
#include "pixels/imagecolors.h"
#include "platform/memorystream.h"
#include "platform/stream.h"
#include "tools/convertererrors.h"
#include "tools/outputfile.h"
#include "tools/paletteimage.h"
#include "tools/quantizer.h"
#include "tools/standardstreams.h"

#include <QFileInfo>

#include <algorithm>
#include <array>

namespace Conversion {

namespace {

constexpr int PaletteEntries = 256;

QString colorName(QRgb color)
{
    return QStringLiteral("#%1").arg(color & RGB_MASK, 6, 16, QLatin1Char('0')).toUpper();
}

class Warnings {
public:
    Warnings(const QString& input, const Settings& settings)
        : input_(StandardStreams::inputName(input)), settings_(settings)
    {
    }
    void operator()(const QString& message) const
    {
        if (settings_.warn)
            settings_.warn(input_, message);
    }

private:
    const QString input_;
    const Settings& settings_;
};

QImage opaqueTable(QImage indexed)
{
    // Left alone when it is opaque already: a new colour table would copy the pixels.
    if (std::ranges::all_of(indexed.colorTable(), [](QRgb color) { return qAlpha(color) == 255; }))
        return indexed;
    QList<QRgb> table = indexed.colorTable();
    for (QRgb& color : table)
        color |= ~RGB_MASK;
    indexed.setColorTable(table);
    return indexed;
}

// A picture of colours as palette and indices: its colours in the order they first occur, or
// reduced by the quantizer.
QImage indexColors(const QImage& argb, const Settings& settings)
{
    if (const auto colors = ImageColors::firstSeen(argb, PaletteEntries))
        return PaletteImage::fromColors(argb, *colors, 0, false);
    if (!settings.quantize)
        raiseFault(ConverterFault::TooManyColors);
    return Quantizer::toPalette(argb, {settings.dither, false});
}

// The pixels whose alpha is below one half at index 0, of the key colour; every other pixel
// keeps its colour, indexed pictures their entries in order behind entry 0 where they fit.
QImage transparentAtZero(const QImage& image, const Settings& settings)
{
    QImage indexed;
    if (image.format() == QImage::Format_Indexed8) {
        const QList<QRgb> table = image.colorTable();
        QList<QRgb> kept{0};
        std::array<uchar, 256> moved{};
        for (qsizetype i = 0; i < table.size(); ++i) {
            if (!ImageColors::transparentAlpha(table[i])) {
                moved[i] = uchar(std::min<qsizetype>(kept.size(), 255));
                kept.append(table[i] | ~RGB_MASK);
            }
        }
        if (kept.size() <= PaletteEntries) {
            indexed = image.copy();
            for (int y = 0; y < indexed.height(); ++y) {
                uchar* line = indexed.scanLine(y);
                for (int x = 0; x < indexed.width(); ++x)
                    line[x] = ImageColors::transparentAlpha(table[line[x]]) ? 0 : moved[line[x]];
            }
            indexed.setColorTable(kept);
        }
    }
    if (indexed.isNull()) {
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        if (const auto colors = ImageColors::firstSeen(argb, PaletteEntries - 1, ImageColors::Pixels::Opaque))
            indexed = PaletteImage::fromColors(argb, *colors, 1, true);
        else if (settings.quantize)
            indexed = Quantizer::toPalette(argb, {settings.dither, true});
        else
            raiseFault(ConverterFault::TooManyColorsWithAlpha);
    }
    QList<QRgb> table = indexed.colorTable();
    table[0] = settings.transparent.keyColor.value_or(PaletteImage::unusedColor(table.mid(1)));
    indexed.setColorTable(table);
    return indexed;
}

// The picture as the XYZ file's palette and indices, with settings.transparent applied.
QImage xyzIndices(const QImage& image, const Settings& settings, const Warnings& warn)
{
    const Transparent& transparent = settings.transparent;
    if (transparent.mode == Transparent::Mode::None && PaletteImage::usesAlpha(image, PaletteImage::Alpha::AnyBelowOpaque))
        warn(QStringLiteral("the picture has transparent parts, and XYZ keeps no alpha: they are written in their "
                            "own colours (--transparent alpha puts them at index 0)"));
    if (transparent.mode == Transparent::Mode::Alpha) {
        if (PaletteImage::usesAlpha(image, PaletteImage::Alpha::BelowHalf))
            return transparentAtZero(image, settings);
        warn(QStringLiteral("the picture has no transparent parts; its palette stays as it is"));
    }

    QImage indexed = image.format() == QImage::Format_Indexed8 ? opaqueTable(image) : indexColors(image, settings);
    if (transparent.mode == Transparent::Mode::Color || transparent.mode == Transparent::Mode::Auto) {
        const QRgb color = transparent.mode == Transparent::Mode::Color
                               ? transparent.color
                               : indexed.color(indexed.pixelIndex(0, indexed.height() - 1));
        if (PaletteImage::usesColor(indexed, color))
            PaletteImage::swapEntries(indexed, 0, PaletteImage::firstEntry(indexed, color));
        else
            warn(QStringLiteral("the colour %1 does not occur in the picture; its palette stays as it is")
                     .arg(colorName(color)));
    }
    return indexed;
}

// The codec of the output's format, from the table.
const Codec& codecNamed(const char* name)
{
    return *CodecTable::byName(name);
}

// Writes the output through encode: into the output file, or whole to standard output once
// encode has finished it.
void writeOutput(const QString& output, PendingReplacements* replacements, const std::function<void(TStream&)>& encode)
{
    if (output == StandardStreams::Dash) {
        TMemoryStream whole;
        encode(whole);
        StandardStreams::writeOutput(whole.bytes());
        return;
    }
    OutputFile file(output);
    encode(file.stream());
    file.commit(replacements);
}

void writeXYZ(const CodecImage& picture, const QString& output, const Settings& settings, const Warnings& warn)
{
    CodecImage written;
    written.size = picture.size;
    // An empty picture keeps the palette its file holds.
    written.palette = picture.palette;
    if (!picture.pixels.isNull())
        written.pixels = xyzIndices(picture.pixels, settings, warn);
    writeOutput(output, settings.replacements, [&](TStream& stream) { codecNamed("XYZ").write(stream, written, {settings.level}); });
}

void writePng(CodecImage picture, const QString& output, const Settings& settings, const Warnings& warn)
{
    if (settings.index0Transparent && !picture.pixels.isNull()) {
        if (picture.pixels.format() == QImage::Format_Indexed8 && picture.pixels.colorCount() > 0)
            picture.pixels.setColor(0, picture.pixels.color(0) & RGB_MASK);
        else
            warn(QStringLiteral("the picture has no palette; --index0-transparent leaves it as it is"));
    }
    // Encoded whole before the output is made, so that a refusal leaves nothing behind.
    TMemoryStream encoded;
    codecNamed("PNG").write(encoded, picture, {});
    const QByteArray& bytes = encoded.bytes();
    writeOutput(output, settings.replacements, [&](TStream& stream) { stream.writeBuffer(bytes.constData(), bytes.size()); });
}

// The picture that input holds: a file by CodecTable::readFile, standard input read whole.
CodecImage readInput(const QString& input, const Settings& settings, const Warnings& warn)
{
    if (input != StandardStreams::Dash) {
        return CodecTable::readFile(input, CodecForm::Stored, [&warn](const Codec& codec) {
            warn(QStringLiteral("the file holds a %1 picture, whatever its name says; it is read as %1")
                     .arg(codec.name));
        });
    }
    TMemoryStream bytes(StandardStreams::readInput());
    const auto otherThanFrom = [&](const Codec& codec) {
        warn(QStringLiteral("the data holds a %1 picture, not %2 as --from says; it is read as %1")
                 .arg(codec.name, settings.from->name));
    };
    std::optional<CodecImage> picture = CodecTable::readStream(bytes, settings.from, CodecForm::Stored, otherThanFrom);
    if (!picture)
        raiseFault(ConverterFault::UnknownContent);
    return std::move(*picture);
}

} // namespace

std::optional<Target> targetOf(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("xyz"))
        return Target::XYZ;
    if (suffix == QLatin1String("png"))
        return Target::PNG;
    return std::nullopt;
}

void convert(const QString& input, const QString& output, const Settings& settings)
{
    const Warnings warn(input, settings);
    CodecImage picture = readInput(input, settings, warn);
    // A picture without transparency stays RGB: a PNG of it has no alpha channel.
    if (!picture.pixels.isNull() && picture.pixels.format() != QImage::Format_Indexed8)
        picture.pixels = picture.pixels.convertToFormat(
            picture.transparency == CodecTransparency::None ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    if (settings.target == Target::XYZ)
        writeXYZ(picture, output, settings, warn);
    else
        writePng(std::move(picture), output, settings, warn);
}

} // namespace Conversion
