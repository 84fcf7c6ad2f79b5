#pragma once

#include <QImageIOHandler>
#include <QSize>
#include <QString>

// Qt's image handler for XYZ files, over the codec of formats/xyz (the reader and the writer the
// programs use).
//  - Reading gives Format_Indexed8: the file's 256-entry palette as colour table, the indices as
//    stored. Size and ImageFormat answer from the 8-byte header, nothing inflated. Before anything
//    is inflated, the image (width x height bytes, rows padded to 4) is checked against Qt's
//    allocation limit (QImageReader::allocationLimit(), in MiB; 0 turns it off) and the codec's
//    own bound (ImageLimits). A sequential device is read to memory first, at most twice the
//    body (palette and indices) plus 64 KiB; a longer one fails as a defective file length.
//  - Writing takes a Format_Indexed8 image with its colour table and indices as they are (fewer
//    than 256 entries padded with black); any other image is written exactly when it has at most
//    256 colours and refused when it has more. Alpha is not stored: XYZ has none, a pixel keeps
//    its colour channels as Format_RGB32 has them. Quality 0 to 100 chooses the zlib level 0 to 9
//    (by default 9).
// A failure answers false, keeps the failure's English text (its shell message, naming the
// cause: "the image is too large (65535 x 65535)", "invalid XYZ file: damaged or missing header")
// in errorString() and logs it as a warning of the category "vistrel.xyz": QImageReader and
// QImageWriter report their own fixed texts for any handler failure.
class XYZHandler : public QImageIOHandler {
public:
    XYZHandler() = default;

    // Whether the device's next bytes are the magic "XYZ1" (peeked, nothing consumed).
    static bool canRead(QIODevice* device);

    bool canRead() const override;
    bool read(QImage* image) override;
    bool write(const QImage& image) override;
    QVariant option(ImageOption option) const override;
    void setOption(ImageOption option, const QVariant& value) override;
    bool supportsOption(ImageOption option) const override;

    // The message of the last failure, empty before any.
    const QString& errorString() const { return error_; }

    // The zlib level for a Quality option value: 0 to 100 onto 0 to 9, anything else 9.
    static int zlibLevel(int quality);

private:
    bool fail(const QString& message);
    QSize peekSize() const;
    bool readPixels(QImage* image);
    bool writeImage(const QImage& image);

    int quality_ = -1;
    QString error_;
};
