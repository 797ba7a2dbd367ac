/*
 * Tests the PrivateFiles helpers and Paths::runtimeDir against real files in temporary folders.
 * Folders come out 0700 and files 0600 with their contents kept, and symbolic links are refused. A
 * predictable folder in a shared place is used only when it is a real folder of the user's own
 * that others cannot open. The cases that need a folder owned by another uid skip unless they run
 * as root.
 */
#include "platform/Paths.h"
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// lstat reports a link's own mode instead of its target's. A missing path gives 0, which never
// equals 0600 or 0700. The 07777 mask keeps setuid, setgid and sticky bits, so a stray one would
// fail a compare.
mode_t permissions(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Someone else's uid: "nobody".
constexpr uid_t kStranger = 65534;

} // namespace

class TestPrivateFiles final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every folder the app makes is 0700, parents included; one of its own left open is closed.
    void foldersAreTheUsersAlone() {
        QTemporaryDir root;
        const QString nested = root.filePath(QStringLiteral("data/Tavrin/images"));
        QVERIFY(PrivateFiles::makeDir(nested));
        // The parent "data" is made by makeDir too, and is also 0700.
        QCOMPARE(permissions(root.filePath(QStringLiteral("data"))), mode_t(0700));
        QCOMPARE(permissions(nested), mode_t(0700));

        const QString open = root.filePath(QStringLiteral("open"));
        QVERIFY(QDir().mkdir(open));
        ::chmod(QFile::encodeName(open).constData(), 0755);
        // An existing folder counts as success once it is tightened.
        QVERIFY(PrivateFiles::makeDir(open));
        QCOMPARE(permissions(open), mode_t(0700));

        // Under a file nothing can be made.
        QFile file(root.filePath(QStringLiteral("file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // A path below a regular file cannot be made, and makeDir returns false.
        QVERIFY(!PrivateFiles::makeDir(root.filePath(QStringLiteral("file/below"))));
    }

    // A file is made 0600 before anything is written to it, and nothing in the way is truncated or followed.
    void filesAreMadeForTheUserAlone() {
        QTemporaryDir root;
        const QString fresh = root.filePath(QStringLiteral("fresh"));
        QVERIFY(PrivateFiles::createForUser(fresh));
        QCOMPARE(permissions(fresh), mode_t(0600));

        const QString existing = root.filePath(QStringLiteral("existing"));
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept");
        file.close();
        ::chmod(QFile::encodeName(existing).constData(), 0644);
        // Its mode is tightened, and the content shows the file was opened without truncating.
        QVERIFY(PrivateFiles::createForUser(existing));
        QCOMPARE(permissions(existing), mode_t(0600));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("kept"));
        file.close();

        ::chmod(QFile::encodeName(existing).constData(), 0644);
        const QString link = root.filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(existing, link));
        QVERIFY(!PrivateFiles::createForUser(link));
        // restrictToUser refuses the link as createForUser does.
        QVERIFY(!PrivateFiles::restrictToUser(link));
        QCOMPARE(permissions(existing), mode_t(0644));
    }

    // A folder under a name others can guess in a shared folder is used only when it is the user's alone.
    void aGuessableFolderIsUsedOnlyWhenPrivate_data() {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<bool>("used");
        QTest::newRow("nothing there") << "" << true;
        QTest::newRow("the user's own, private") << "own-private" << true;
        QTest::newRow("the user's own, open to others") << "own-open" << false;
        QTest::newRow("someone else's") << "stranger" << false;
        QTest::newRow("a symbolic link to the user's folder") << "link" << false;
    }
    void aGuessableFolderIsUsedOnlyWhenPrivate() {
        QFETCH(QString, planted);
        QFETCH(bool, used);
        QTemporaryDir shared;
        ::chmod(QFile::encodeName(shared.path()).constData(), 01777);
        // The name holds only the user's id, so anyone can predict it.
        const QString name = QStringLiteral("tavrin-%1").arg(::geteuid());
        const QString folder = shared.filePath(name);
        if (planted == QLatin1String("own-private") || planted == QLatin1String("own-open") ||
            planted == QLatin1String("stranger")) {
            QVERIFY(QDir().mkdir(folder));
            ::chmod(QFile::encodeName(folder).constData(), planted == QLatin1String("own-open") ? 0777 : 0700);
        }
        if (planted == QLatin1String("stranger")) {
            if (::geteuid() != 0)
                QSKIP("giving a folder to another user needs root");
            // Owned by "nobody" and private to them, so only the owner makes this row differ from
            // "own-private".
            QCOMPARE(::chown(QFile::encodeName(folder).constData(), kStranger, kStranger), 0);
        }
        QTemporaryDir mine;
        if (planted == QLatin1String("link")) {
            ::chmod(QFile::encodeName(mine.path()).constData(), 0700);
            // The link leads to a folder that is private and the user's own, and it must still be
            // refused.
            QVERIFY(QFile::link(mine.path(), folder));
        }
        // An empty string means the folder is not used.
        const QString got = PrivateFiles::privateSubfolder(shared.path(), name);
        QCOMPARE(got, used ? folder : QString());
        if (used)
            QCOMPARE(permissions(folder), mode_t(0700));
    }

    // The lock's folder: the runtime folder's own "tavrin" when the runtime folder is private, else a
    // checked folder in the temporary folder; never the shared temporary folder itself.
    void theRuntimeFolderIsPrivate_data() {
        QTest::addColumn<int>("runtimeMode");  // 0: no runtime folder
        QTest::addColumn<bool>("takenInTemp"); // the name in the temporary folder is someone else's folder
        QTest::addColumn<QString>("expected"); // "runtime", "temp" or "" (none)
        QTest::newRow("private runtime folder") << 0700 << false << "runtime";
        QTest::newRow("runtime folder open to others") << 0755 << false << "temp";
        QTest::newRow("no runtime folder") << 0 << false << "temp";
        QTest::newRow("no runtime folder, the name in temp taken") << 0 << true << "";
    }
    // The environment is set only around the runtimeDir call and restored at once, before any
    // check, because a failing QCOMPARE returns from the function.
    void theRuntimeFolderIsPrivate() {
        QFETCH(int, runtimeMode);
        QFETCH(bool, takenInTemp);
        QFETCH(QString, expected);
        QTemporaryDir runtime;
        QTemporaryDir temp;
        // The folder expected as the fallback, named from the user's id inside the temporary
        // folder.
        const QString inTemp = temp.filePath(QStringLiteral("tavrin-%1").arg(::geteuid()));
        if (takenInTemp) {
            if (::geteuid() != 0)
                QSKIP("giving a folder to another user needs root");
            QVERIFY(QDir().mkdir(inTemp));
            ::chmod(QFile::encodeName(inTemp).constData(), 0700);
            QCOMPARE(::chown(QFile::encodeName(inTemp).constData(), kStranger, kStranger), 0);
        }
        const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray oldTemp = qgetenv("TMPDIR");
        ::chmod(QFile::encodeName(runtime.path()).constData(), mode_t(runtimeMode));
        // 0 stands for no runtime folder, so the variable is removed.
        if (runtimeMode)
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        else
            qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        // Returns an empty string when no private folder can be had.
        const QString dir = Paths::runtimeDir();
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
        qputenv("TMPDIR", oldTemp);
        if (expected == QLatin1String("runtime"))
            QCOMPARE(dir, runtime.filePath(QStringLiteral("tavrin")));
        else if (expected == QLatin1String("temp"))
            QCOMPARE(dir, inTemp);
        else
            QCOMPARE(dir, QString());
        // Whatever folder is returned must pass isPrivateDir.
        if (!dir.isEmpty())
            QVERIFY(PrivateFiles::isPrivateDir(dir));
    }
};

QTEST_GUILESS_MAIN(TestPrivateFiles)
#include "tst_PrivateFiles.moc"
