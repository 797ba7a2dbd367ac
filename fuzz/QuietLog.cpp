// Parsers log what they reject, and a fuzzer feeds them millions of rejects: writing each one out
// would cost more than the parse and fill the disk. Every message is still built, so the
// formatting of hostile text stays fuzzed; it is only not written.
#include <QtGlobal>

namespace {

void discard(QtMsgType, const QMessageLogContext&, const QString&) {}

struct QuietLog {
    QuietLog() { qInstallMessageHandler(discard); }
} quietLog;

} // namespace
