#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class QObject;

// The remote key file "data/keys.env", which fills EnvVariables.

// The line rules alone: key → value pairs in file order (Latin-1, LF split, the
// pattern "([^=]+)=(.*)" with trimming).
QList<QPair<QString, QString>> parseEnvFile(const QByteArray& bytes);

// Applies the line rules to `bytes` and inserts every entry found into
// EnvVariables. Returns how many lines gave an entry.
int loadEnvFileBytes(const QByteArray& bytes);

// Downloads "data/keys.env" from Cloud Storage into EnvVariables. Completes in
// every case (calls `done`), after the entries were loaded or the failure logged.
void downloadAndLoadEnvFile(QObject* context, std::function<void()> done);
