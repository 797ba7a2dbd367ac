#pragma once

#include <QString>
#include <QStringList>

// The program's command line. It is read before the window exists, so that
// --help, --version and a mistyped option answer on a machine without a display.
// Qt's own options (-platform, -style, ...) pass through to QApplication.
class CommandLine final {
public:
    enum class Action { Start, ShowHelp, ShowVersion, CheckNotices, Reject };

    // `arguments` as the process received them, the program name first.
    static CommandLine parse(const QStringList& arguments);
    static CommandLine parse(int argc, char* argv[]);

    Action action() const { return m_action; }
    // The help, the version line or the error, as printed.
    const QString& message() const { return m_message; }

    // CheckNotices: only when no check ran in the last hour (the timer's way), not at once.
    bool onlyWhenDue() const { return m_onlyWhenDue; }
    // Start: the notice list to show once the window is up ("alerts", "admit-cards", "date-sheets"), empty for
    // none, and the address of the entry of that list to open as its screen would.
    const QString& noticeList() const { return m_noticeList; }
    const QString& noticeEntry() const { return m_noticeEntry; }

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
    bool m_onlyWhenDue = false;
    QString m_noticeList;
    QString m_noticeEntry;
};
