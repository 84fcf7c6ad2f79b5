// Prints, for each file named on its command line, "FILE TYPE": the MIME type Qt's database
// gives it from its name and content, as a Qt program's file dialog or viewer asks.

#include <QCoreApplication>
#include <QMimeDatabase>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QMimeDatabase database;
    for (int i = 1; i < argc; ++i) {
        const QString file = QString::fromLocal8Bit(argv[i]);
        out << file << ' ' << database.mimeTypeForFile(file).name() << '\n';
    }
    return 0;
}
