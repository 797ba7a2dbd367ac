#include "app/CommandLine.h"

#include "platform/Settings.h"

#include <QCommandLineParser>
#include <cstdio>

namespace {

// QGuiApplication's and QApplication's own options; QApplication removes them
// from the arguments after this check has let them through.
struct QtOption {
    const char* name;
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
    return {Action::Reject, QStringLiteral("tavrin: %1\nTry 'tavrin --help' for the options.\n").arg(problem)};
}

CommandLine CommandLine::parse(const QStringList& arguments) {
    QCommandLineParser parser;
    // Qt's options are single-dash words (-platform); no option here is a cluster of letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);
    for (const QtOption& qt : kQtOptions) {
        QCommandLineOption option(QString::fromLatin1(qt.name));
        if (qt.takesValue)
            option.setValueName(QStringLiteral("value"));
        parser.addOption(option);
    }

    if (!parser.parse(arguments))
        return rejected(parser.errorText());
    if (parser.isSet(help))
        return {Action::ShowHelp, helpText()};
    if (parser.isSet(version))
        return {Action::ShowVersion, versionText()};
    if (!parser.positionalArguments().isEmpty())
        return rejected(QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first()));
    return {Action::Start, QString()};
}

CommandLine CommandLine::parse(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return parse(arguments);
}

int CommandLine::answer() const {
    const QByteArray text = m_message.toLocal8Bit();
    std::FILE* stream = m_action == Action::Reject ? stderr : stdout;
    std::fwrite(text.constData(), 1, size_t(text.size()), stream);
    std::fflush(stream);
    return m_action == Action::Reject ? 2 : 0;
}

QString CommandLine::versionText() {
    return QStringLiteral("Tavrin " TAVRIN_VERSION "\n");
}

QString CommandLine::helpText() {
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
