/*
 * Checks the stream classes on memory and on real files, from plain reads and writes to the
 * wording of their failures, along with the aligned buffers of HugePages and the file swap of
 * FileReplacement. Failures are caught by expectFailure and failureOf, which take the failing
 * action as a lambda and expose its class name and texts. Some tests change state of the whole
 * process, namely the current folder and the file size limit, and put it back through a scope
 * guard, so that a failed check cannot carry it into the next test.
 */
#include "base/exceptions.h"
#include "base/filereplacement.h"
#include "base/filestream.h"
#include "base/hugepages.h"
#include "base/memorystream.h"
#include "platform/qtpaths.h"
#include "tests/expectfailure.h"
#include "tests/qtbytes.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdint>

#if defined(Q_OS_UNIX)
#include <sys/resource.h>
#endif

class TestStreams : public QObject {
    Q_OBJECT

private slots:
    // Buffers of 2 MiB and more start on a 2 MiB boundary, where huge pages can back them whole;
    // every size gives a buffer whose last byte can be written.
    void largeBuffersAreAligned()
    {
        constexpr std::size_t Mib = std::size_t(1) << 20;
        // The sizes sit around the 2 MiB threshold: one byte below it, where no alignment is
        // asked, exactly on it, and 5 MiB + 3, which is no multiple of the boundary.
        for (const std::size_t bytes : {std::size_t(0), std::size_t(100), 2 * Mib - 1, 2 * Mib, 5 * Mib + 3}) {
            const HugePages::Buffer buffer = HugePages::allocate(bytes);
            QVERIFY(buffer);
            // A request for 0 bytes must still give a buffer of at least one writable byte, so
            // index 0 is written there instead of bytes - 1, which would wrap around.
            buffer[bytes == 0 ? 0 : bytes - 1] = 1;
#if !defined(_WIN32)
            if (bytes >= 2 * Mib)
                QCOMPARE(reinterpret_cast<std::uintptr_t>(buffer.get()) % (2 * Mib), std::uintptr_t(0));
#endif
        }
    }

    void memoryStreamReadsWritesAndSeeks()
    {
        TMemoryStream stream;
        QCOMPARE(stream.write("abcdef", 6), qint64(6));
        QCOMPARE(stream.size(), qint64(6));
        // From position 4 of 6 a request for 8 bytes yields the 2 that are left; read reports a
        // short count where readBuffer would raise.
        stream.setPosition(4);
        char buffer[8] = {};
        QCOMPARE(stream.read(buffer, 8), qint64(2));
        QCOMPARE(QByteArray(buffer, 2), QByteArray("ef"));
        QCOMPARE(stream.position(), qint64(6));
        // Three before the end of 6 is position 3. The four bytes written there replace "def" and
        // extend the stream by one, giving 7 bytes.
        QCOMPARE(stream.seek(-3, TStream::Origin::End), qint64(3));
        stream.writeBuffer("XYZW", 4);
        QCOMPARE(qbytes(stream.bytes()), QByteArray("abcXYZW"));
    }

    void readBufferInsistsOnEveryByte()
    {
        TMemoryStream stream(bytesOf(QByteArray("12345")));
        char buffer[8];
        stream.readBuffer(buffer, 5);
        // Position 2 of 5 leaves three bytes, one fewer than the four asked for.
        stream.setPosition(2);
        expectFailure([&] { stream.readBuffer(buffer, 4); }, "EReadError", "Stream-Lesefehler");
    }

    void fileStreamRoundTripAndWriteFailure()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("data.bin");
        {
            // The inner block destroys the writing stream before the file is opened again, so the
            // reader sees a closed, complete file.
            TFileStream out(QtPaths::toPath(path), TFileStream::Mode::Create);
            out.writeBuffer("hello", 5);
            QCOMPARE(out.size(), qint64(5));
        }
        TFileStream in(QtPaths::toPath(path), TFileStream::Mode::OpenRead);
        char buffer[5];
        in.readBuffer(buffer, 5);
        QCOMPARE(QByteArray(buffer, 5), QByteArray("hello"));
        QCOMPARE(in.remaining(), qint64(0));
        expectFailure([&] { in.writeBuffer("x", 1); }, "EWriteError", "Stream-Schreibfehler");
    }

    // The window's text names the full path and the system's reason in the user's language; the
    // shell's text the name as given and the C library's English words.
    void refusalsNameTheFullPathAndTheSystemsReason_data()
    {
        QTest::addColumn<QString>("relativePath");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("shell");
        QTest::newRow("missing file") << "missing.png" << int(TFileStream::Mode::OpenRead)
                                      << "Datei %1 kann nicht geöffnet werden. "
                                      << "cannot open missing.png: No such file or directory";
        QTest::newRow("a folder") << "." << int(TFileStream::Mode::OpenRead) << "Datei %1 kann nicht geöffnet werden. "
                                  << "cannot open .: Is a directory";
        QTest::newRow("create in a missing folder") << "nowhere/new.xyz" << int(TFileStream::Mode::Create)
                                                    << "Datei %1 kann nicht erstellt werden. "
                                                    << "cannot create nowhere/new.xyz: No such file or directory";
    }

    void refusalsNameTheFullPathAndTheSystemsReason()
    {
        QFETCH(QString, relativePath);
        QFETCH(int, mode);
        QFETCH(QString, head);
        QFETCH(QString, shell);
        QTemporaryDir dir;
        const QString previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        // Locals are destroyed in reverse order, so the guard leaves the temporary folder before
        // QTemporaryDir removes it.
        const auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });
        // The absolute path is built after the change of folder, so "missing.png" resolves inside
        // the temporary folder just as it does for the stream.
        const QString expected = head.arg(QDir::toNativeSeparators(QFileInfo(relativePath).absoluteFilePath()));
        // The lambda is run twice, once for the window's text and once for the shell's. That works
        // because a refused open or create leaves nothing that would make the second attempt
        // succeed.
        const auto open = [&] { TFileStream stream(QtPaths::toPath(relativePath), TFileStream::Mode(mode)); };
        expectFailure(open, mode == int(TFileStream::Mode::OpenRead) ? "EFOpenError" : "EFCreateError",
                      startsWithAndGoesOn(expected));
        QCOMPARE(failureOf(open)->shellMessage, shell);
    }

    // A write the system refuses (here past the file size limit, EFBIG) raises EWriteError
    // "Stream-Schreibfehler" for the window; the shell's text names the file (a replacement's
    // target, not its temporary file) and the cause, as the system's English words begun in
    // lower case.
    void refusedWriteNamesTheFileAndTheCause_data()
    {
        QTest::addColumn<bool>("replacement");
        QTest::newRow("file stream") << false;
        QTest::newRow("file replacement") << true;
    }

    void refusedWriteNamesTheFileAndTheCause()
    {
#if defined(Q_OS_UNIX)
        QFETCH(bool, replacement);
        QTemporaryDir dir;
        const QString previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
        // write fail with EFBIG, which is the error under test.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        const auto restore = qScopeGuard([&] {
            setrlimit(RLIMIT_FSIZE, &saved);
            QDir::setCurrent(previous);
        });
        rlimit limited = saved;
        // Only the soft limit is lowered, to a tenth of the 1000 bytes written. The hard limit
        // stays, so the guard may raise the soft one again without privileges.
        limited.rlim_cur = 100;
        setrlimit(RLIMIT_FSIZE, &limited);
        const QByteArray bytes(1000, 'x');
        // Opening, writing and committing all happen inside the lambda, so the failure counts
        // wherever the refused bytes come to light, be it in writeBuffer or in commit.
        const std::optional<RaisedFailure> failure = failureOf([&] {
            if (replacement) {
                FileReplacement file(QtPaths::toPath("target.xyz"));
                file.stream().writeBuffer(bytes.constData(), bytes.size());
                file.commit();
            } else {
                TFileStream file(QtPaths::toPath("data.bin"), TFileStream::Mode::Create);
                file.writeBuffer(bytes.constData(), bytes.size());
            }
        });
        QVERIFY(failure);
        QCOMPARE(failure->className, QString("EWriteError"));
        QCOMPARE(failure->message, QString("Stream-Schreibfehler"));
        QCOMPARE(failure->shellMessage, QString(replacement ? "cannot write target.xyz: file too large"
                                                            : "cannot write data.bin: file too large"));
#else
        QSKIP("the file size limit is a POSIX resource limit");
#endif
    }

    // A replacement keeps the permissions of the file it replaces; a new file is read-write for
    // its owner and readable for everyone else, whatever the temporary file had.
    void replacementKeepsPermissions()
    {
        QTemporaryDir dir;
        const QString kept = dir.filePath("kept.xyz"), made = dir.filePath("made.xyz");
        QFile old(kept);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();
        // Despite the name the group may read as well: this is mode 0640. The User flags repeat
        // the owner's rights because Qt reports them for the current user, who owns the file here.
        const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadGroup;
        QVERIFY(QFile::setPermissions(kept, ownerOnly));
        // kept.xyz exists with mode 0640 and made.xyz does not exist yet, so one loop covers both
        // the replacing and the creating path.
        for (const QString& name : {kept, made}) {
            FileReplacement file(QtPaths::toPath(name));
            file.stream().writeBuffer("new", 3);
            file.commit();
        }
        QCOMPARE(QFile::permissions(kept), ownerOnly);
        // Adding read access for others to 0640 gives 0644, the mode expected of a new file.
        QCOMPARE(QFile::permissions(made), ownerOnly | QFileDevice::ReadOther);
    }
};

QTEST_GUILESS_MAIN(TestStreams)
#include "test_streams.moc"
