#pragma once

#include <QString>
#include <QStringList>

// The program's command line. It is read before the window exists, so that
// --help, --version and a mistyped option answer on a machine without a display.
// Qt's own options (-platform, -style, ...) pass through to QApplication.
class CommandLine final {
public:
    enum class Action { Start, ShowHelp, ShowVersion, Reject };

    // `arguments` as the process received them, the program name first.
    static CommandLine parse(const QStringList& arguments);
    static CommandLine parse(int argc, char* argv[]);

    Action action() const { return m_action; }
    // The help, the version line or the error, as printed.
    const QString& message() const { return m_message; }

    // Prints the message (help and version to stdout, an error to stderr) and
    // returns the process's exit code. Only for actions other than Start.
    int answer() const;

    static QString helpText();
    static QString versionText();

private:
    CommandLine(Action action, QString message)
        : m_action(action)
        , m_message(std::move(message)) {}
    static CommandLine rejected(const QString& problem);

    Action m_action;
    QString m_message;
};
