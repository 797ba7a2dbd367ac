/*
 * Turns the process arguments into one CommandLine value: an action and, for help, version and
 * rejections, the text to print. parse registers this program's options together with Qt's own so
 * that Qt's pass through, then decides in a fixed order: parse errors, help, version, stray
 * arguments, the notices check, and finally a start with an optional notice list. answer writes
 * the message to standard error for a rejection and to standard output otherwise, and returns the
 * exit status: 2 for a rejection, 0 for everything else.
 */
#include "app/CommandLine.h"

#include "notices/SeenNotices.h"
#include "platform/Settings.h"

#include <QCommandLineParser>
#include <cstdio>

namespace {

// QGuiApplication's and QApplication's own options; QApplication removes them
// from the arguments after this check has let them through.
struct QtOption {
    const char* name;
    // Options that take a value are given a value name below, which makes the parser consume the
    // argument that follows them.
    bool takesValue;
};
constexpr QtOption kQtOptions[] = {
    {"platform", true},        {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},        {"qwindowtitle", true},  {"session", true},
    {"display", true},         {"geometry", true},           {"style", true},         {"stylesheet", true},
    {"reverse", false},        {"widgetcount", false},       {"nograb", false},       {"dograb", false},
    {"sync", false},
};

} // namespace

CommandLine CommandLine::rejected(const QString& problem) {
    // Every rejection has the same frame: "tavrin: " before the problem and a pointer to --help
    // after it.
    return {Action::Reject, QStringLiteral("tavrin: %1\nTry 'tavrin --help' for the options.\n").arg(problem)};
}

CommandLine CommandLine::parse(const QStringList& arguments) {
    QCommandLineParser parser;
    // Qt's options are single-dash words (-platform); no option here is a cluster of letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    const QCommandLineOption checkNotices(QStringLiteral("check-notices"));
    const QCommandLineOption ifDue(QStringLiteral("if-due"));
    // Both options take a value; the third constructor argument names it.
    const QCommandLineOption showNotices(QStringLiteral("show-notices"), QString(), QStringLiteral("list"));
    const QCommandLineOption openNotice(QStringLiteral("open-notice"), QString(), QStringLiteral("address"));
    parser.addOptions({help, version, checkNotices, ifDue, showNotices, openNotice});
    for (const QtOption& qt : kQtOptions) {
        QCommandLineOption option(QString::fromLatin1(qt.name));
        if (qt.takesValue)
            option.setValueName(QStringLiteral("value"));
        parser.addOption(option);
    }

    // Unknown options and missing values stop here with the parser's own message.
    if (!parser.parse(arguments))
        return rejected(parser.errorText());
    // Help wins over version and over every later check, even a stray argument.
    if (parser.isSet(help))
        return {Action::ShowHelp, helpText()};
    if (parser.isSet(version))
        return {Action::ShowVersion, versionText()};
    if (!parser.positionalArguments().isEmpty())
        return rejected(QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first()));
    // When --check-notices is set, --show-notices and --open-notice are ignored; for example,
    // "tavrin --check-notices --if-due" gives CheckNotices with m_onlyWhenDue set.
    if (parser.isSet(checkNotices)) {
        CommandLine check(Action::CheckNotices, QString());
        check.m_onlyWhenDue = parser.isSet(ifDue);
        return check;
    }
    // Without --check-notices, --if-due is an error rather than being ignored.
    if (parser.isSet(ifDue))
        return rejected(QStringLiteral("--if-due goes with --check-notices."));
    CommandLine start(Action::Start, QString());
    if (parser.isSet(showNotices)) {
        start.m_noticeList = parser.value(showNotices);
        // The list name must be one that noticeListNamed accepts; if --open-notice is not given,
        // m_noticeEntry stays empty.
        if (!noticeListNamed(start.m_noticeList))
            return rejected(QStringLiteral("Unknown notice list '%1' (alerts, admit-cards or date-sheets).")
                                .arg(start.m_noticeList));
        start.m_noticeEntry = parser.value(openNotice);
    } else if (parser.isSet(openNotice)) {
        return rejected(QStringLiteral("--open-notice goes with --show-notices."));
    }
    return start;
}

// argv[0] is passed on too, because QCommandLineParser treats the first argument as the program
// name.
CommandLine CommandLine::parse(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return parse(arguments);
}

int CommandLine::answer() const {
    // For CheckNotices and Start the message is empty, so nothing is written and the result is 0.
    const QByteArray text = m_message.toLocal8Bit();
    std::FILE* stream = m_action == Action::Reject ? stderr : stdout;
    std::fwrite(text.constData(), 1, size_t(text.size()), stream);
    std::fflush(stream);
    return m_action == Action::Reject ? 2 : 0;
}

QString CommandLine::versionText() {
    // TAVRIN_VERSION is joined to the literal at compile time, so it must expand to a string
    // literal.
    return QStringLiteral("Tavrin " TAVRIN_VERSION "\n");
}

QString CommandLine::helpText() {
    // An empty result means no settings file was read, and the help then says the built-in
    // defaults are in use.
    const QString now = Settings::overrideFile();
    return QStringLiteral(
               "Usage: tavrin [options]\n"
               "\n"
               "Tavrin, the desktop companion for DARNU students: the university's notices, study materials,\n"
               "assignments, a study assistant, the community updates and your downloads in one window.\n"
               "\n"
               "Options:\n"
               "  -h, --help     Show this help and exit.\n"
               "  -v, --version  Show the version and exit.\n"
               "  --check-notices [--if-due]\n"
               "                 Check the university's alerts, admit cards and date sheets for entries not\n"
               "                 seen before, announce each on the desktop and exit; with --if-due only when no\n"
               "                 check ran in the last hour (the notices timer uses it). Needs no window.\n"
               "  --show-notices LIST [--open-notice ADDRESS]\n"
               "                 Show a notice list (alerts, admit-cards or date-sheets), in the running window\n"
               "                 if there is one, and open one of its entries.\n"
               "Qt's standard options (-platform, -style, -reverse, ...) are accepted as well.\n"
               "\n"
               "Settings (web addresses, the Firebase project, ad identifiers):\n"
               "  The built-in defaults serve unless an INI file overrides them key by key. It is read once\n"
               "  at start-up and never written:\n"
               "    1. the file named by TAVRIN_SETTINGS, if that variable is set;\n"
               "    2. otherwise $XDG_CONFIG_HOME/Tavrin/settings.ini, if it exists\n"
               "       (for you: %1).\n"
               "  Read now: %2.\n"
               "\n"
               "Environment:\n"
               "  TAVRIN_SETTINGS  The settings file to read instead of the one in the configuration folder.\n"
               "  XDG_CONFIG_HOME  The configuration folder (default ~/.config); it holds Tavrin/settings.ini\n"
               "                   and Tavrin's preferences.\n"
               "\n"
               "Starting Tavrin while it already runs for you shows the running window instead of a second one.\n")
        .arg(Settings::userFile(), now.isEmpty() ? QStringLiteral("no file, the built-in defaults") : now);
}
