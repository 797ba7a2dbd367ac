/*
 * Tests CommandLine in three ways. It feeds parse() argument lists and compares the chosen action
 * and message with a table of expected results. It checks that helpText() names the settings file
 * under a temporary XDG_CONFIG_HOME and under a TAVRIN_SETTINGS override. It also starts the built
 * TAVRIN_BINARY as a child process with no display variables, and checks its exit code and which
 * stream gets the output.
 */
#include "app/CommandLine.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using Action = CommandLine::Action;

class TestCommandLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row holds the arguments without the program name, the action parse() must choose, and a
    // piece of text the message must contain.
    void parse_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("messagePart");

        QTest::newRow("none") << QStringList{} << Action::Start << QString();
        // The long form checks the whole version line, including its trailing newline, while the
        // short form below checks only the text before it.
        QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << Action::ShowVersion
                                   << QStringLiteral("Tavrin " TAVRIN_VERSION "\n");
        QTest::newRow("-v") << QStringList{QStringLiteral("-v")} << Action::ShowVersion
                            << QStringLiteral("Tavrin " TAVRIN_VERSION);
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << Action::ShowHelp
                                << QStringLiteral("Usage: tavrin [options]");
        QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << Action::ShowHelp
                            << QStringLiteral("Usage: tavrin [options]");
        QTest::newRow("help wins over a later option")
            << QStringList{QStringLiteral("--help"), QStringLiteral("--version")} << Action::ShowHelp
            << QStringLiteral("Usage:");
        QTest::newRow("unknown long option") << QStringList{QStringLiteral("--frobnicate")} << Action::Reject
                                             << QStringLiteral("Unknown option 'frobnicate'");
        QTest::newRow("unknown short option")
            << QStringList{QStringLiteral("-x")} << Action::Reject << QStringLiteral("Unknown option 'x'");
        // A valid --version before an unknown option still gives Reject, so an action found early
        // does not stop the other arguments from being checked.
        QTest::newRow("unknown option beside --version")
            << QStringList{QStringLiteral("--version"), QStringLiteral("--bogus")} << Action::Reject
            << QStringLiteral("Unknown option 'bogus'");
        QTest::newRow("a stray argument") << QStringList{QStringLiteral("notes.pdf")} << Action::Reject
                                          << QStringLiteral("Unexpected argument 'notes.pdf'");
        // Qt's own options are accepted and lead to Start, whether the value is a separate
        // argument (-platform xcb), joined with '=' (-style=fusion), or absent (-reverse).
        QTest::newRow("Qt's -platform passes")
            << QStringList{QStringLiteral("-platform"), QStringLiteral("xcb")} << Action::Start << QString();
        QTest::newRow("Qt's -style=NAME passes")
            << QStringList{QStringLiteral("-style=fusion"), QStringLiteral("-reverse")} << Action::Start << QString();
        // An option that takes a separate value but comes last with none is rejected.
        QTest::newRow("Qt's -platform without its value")
            << QStringList{QStringLiteral("-platform")} << Action::Reject << QStringLiteral("Missing value after");
    }

    void parse() {
        QFETCH(QStringList, arguments);
        QFETCH(Action, action);
        QFETCH(QString, messagePart);
        // parse() reads the argument list the way argv is laid out, with the program name first,
        // so it is added here rather than in every table row.
        arguments.prepend(QStringLiteral("tavrin"));

        const CommandLine commandLine = CommandLine::parse(arguments);
        QCOMPARE(commandLine.action(), action);
        QVERIFY2(commandLine.message().contains(messagePart), qPrintable(commandLine.message()));
        // Every rejection must also point the user to --help.
        if (action == Action::Reject)
            QVERIFY(commandLine.message().contains(QStringLiteral("Try 'tavrin --help'")));
    }

    // XDG_CONFIG_HOME points at a fresh, empty directory and TAVRIN_SETTINGS is cleared, so the
    // help must give config/Tavrin/settings.ini as the default path and report that no file was
    // read. Setting TAVRIN_SETTINGS must then change the file the help reports.
    void helpNamesTheSettingsFileAndItsVariables() {
        QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        qunsetenv("TAVRIN_SETTINGS");
        QString help = CommandLine::helpText();
        QVERIFY(help.contains(QStringLiteral("TAVRIN_SETTINGS")));
        QVERIFY(help.contains(QStringLiteral("XDG_CONFIG_HOME")));
        QVERIFY2(help.contains(config.path() + QStringLiteral("/Tavrin/settings.ini")), qPrintable(help));
        QVERIFY(help.contains(QStringLiteral("Read now: no file, the built-in defaults")));

        qputenv("TAVRIN_SETTINGS", "/srv/tavrin/settings.ini");
        help = CommandLine::helpText();
        QVERIFY2(help.contains(QStringLiteral("Read now: /srv/tavrin/settings.ini")), qPrintable(help));
    }

    // The real program, without any display: the answers must not need one.
    void programAnswersWithoutADisplay_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stdoutPart");
        QTest::addColumn<QString>("stderrPart");

        // An answer exits with 0 and writes to stdout; an unknown option exits with 2, and its
        // stderr line starts with the program name and ends with a full stop.
        QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << 0
                                   << QStringLiteral("Tavrin " TAVRIN_VERSION "\n") << QString();
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << 0 << QStringLiteral("TAVRIN_SETTINGS")
                                << QString();
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--frobnicate")} << 2 << QString()
                                        << QStringLiteral("tavrin: Unknown option 'frobnicate'.");
    }

    void programAnswersWithoutADisplay() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, stdoutPart);
        QFETCH(QString, stderrPart);

        // With DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM removed, the answers are checked in a
        // process that has no display it could open.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(TAVRIN_BINARY), arguments);
        // The wait is limited to 30 seconds, so a program that hangs fails the row instead of
        // blocking the run.
        QVERIFY(program.waitForFinished(30000));
        const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        // A crash ends the process without a normal exit status, so this check comes before the
        // exit code is compared.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), exitCode);
        // Answers go to stdout, complaints to stderr, never both.
        if (stdoutPart.isEmpty())
            QVERIFY2(out.isEmpty(), qPrintable(out));
        else
            QVERIFY2(out.contains(stdoutPart), qPrintable(out));
        // An empty expected part means nothing at all may appear on that stream.
        if (stderrPart.isEmpty())
            QVERIFY2(err.isEmpty(), qPrintable(err));
        else
            QVERIFY2(err.contains(stderrPart), qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_CommandLine.moc"
