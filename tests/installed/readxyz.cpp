// A plain Qt program that knows nothing of XYZ: it opens the file named on its command line
// with QImageReader and prints what it got, "W x H, format F, C colours, indices i i i ...", or
// the reader's error and status 1.

#include <QCoreApplication>
#include <QImageReader>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (argc != 2) {
        out << "usage: readxyz FILE\n";
        return 2;
    }
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    const QImage image = reader.read();
    if (image.isNull()) {
        out << "cannot read: " << reader.errorString() << "\n";
        return 1;
    }
    out << image.width() << " x " << image.height() << ", format " << int(image.format()) << ", "
        << image.colorCount() << " colours, indices";
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            out << " " << image.pixelIndex(x, y);
    }
    out << ", entry 4 " << Qt::hex << image.color(4) << "\n";
    return 0;
}
