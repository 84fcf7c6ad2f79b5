#include "platform/exceptions.h"
#include "platform/filestream.h"
#include "platform/memorystream.h"
#include "tests/expectfailure.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

class TestStreams : public QObject {
    Q_OBJECT

private slots:
    void memoryStreamReadsWritesAndSeeks()
    {
        TMemoryStream stream;
        QCOMPARE(stream.write("abcdef", 6), qint64(6));
        QCOMPARE(stream.size(), qint64(6));
        stream.setPosition(4);
        char buffer[8] = {};
        QCOMPARE(stream.read(buffer, 8), qint64(2));
        QCOMPARE(QByteArray(buffer, 2), QByteArray("ef"));
        QCOMPARE(stream.position(), qint64(6));
        QCOMPARE(stream.seek(-3, TStream::Origin::End), qint64(3));
        stream.writeBuffer("XYZW", 4);
        QCOMPARE(stream.bytes(), QByteArray("abcXYZW"));
    }

    void readBufferInsistsOnEveryByte()
    {
        TMemoryStream stream(QByteArray("12345"));
        char buffer[8];
        stream.readBuffer(buffer, 5);
        stream.setPosition(2);
        expectFailure([&] { stream.readBuffer(buffer, 4); }, "EReadError", "Stream-Lesefehler");
    }

    void fileStreamRoundTripAndWriteFailure()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("data.bin");
        {
            TFileStream out(path, TFileStream::Mode::Create);
            out.writeBuffer("hello", 5);
            QCOMPARE(out.size(), qint64(5));
        }
        TFileStream in(path, TFileStream::Mode::OpenRead);
        char buffer[5];
        in.readBuffer(buffer, 5);
        QCOMPARE(QByteArray(buffer, 5), QByteArray("hello"));
        QCOMPARE(in.remaining(), qint64(0));
        expectFailure([&] { in.writeBuffer("x", 1); }, "EWriteError", "Stream-Schreibfehler");
    }

    void refusalsNameTheFullPathAndTheSystemsReason_data()
    {
        QTest::addColumn<QString>("relativePath");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("head");
        QTest::newRow("missing file") << "missing.png" << int(TFileStream::Mode::OpenRead) << "Datei %1 kann nicht geöffnet werden. ";
        QTest::newRow("a folder") << "." << int(TFileStream::Mode::OpenRead) << "Datei %1 kann nicht geöffnet werden. ";
        QTest::newRow("create in a missing folder") << "nowhere/new.xyz" << int(TFileStream::Mode::Create)
                                                    << "Datei %1 kann nicht erstellt werden. ";
    }

    void refusalsNameTheFullPathAndTheSystemsReason()
    {
        QFETCH(QString, relativePath);
        QFETCH(int, mode);
        QFETCH(QString, head);
        QTemporaryDir dir;
        const QString previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        const auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });
        const QString expected = head.arg(QDir::toNativeSeparators(QFileInfo(relativePath).absoluteFilePath()));
        expectFailure([&] { TFileStream stream(relativePath, TFileStream::Mode(mode)); },
                      mode == int(TFileStream::Mode::OpenRead) ? "EFOpenError" : "EFCreateError",
                      startsWithAndGoesOn(expected));
    }
};

QTEST_GUILESS_MAIN(TestStreams)
#include "test_streams.moc"
