/*
 * Reads and writes named secrets in the desktop keyring through QtKeychain jobs, all filed under
 * one service name. Each call builds a self-deleting job, connects its finished signal to the
 * caller's context, then starts it. A read sorts the job's error into Found, Missing, Refused or
 * Unavailable.
 */
#include "platform/Keyring.h"

#include <qt6keychain/keychain.h>

namespace {

const QString kService = QStringLiteral("Tavrin");

} // namespace

void SecretServiceKeyring::read(const QString& name, QObject* context, ReadDone done) {
    // QtKeychain's jobs talk to the keyring over D-Bus without blocking and delete themselves when done.
    auto* job = new QKeychain::ReadPasswordJob(kService);
    job->setAutoDelete(true);
    // With the fallback off, a job with no keyring to use ends in an error instead of keeping the
    // secret somewhere else.
    job->setInsecureFallback(false);
    job->setKey(name);
    // Connected before start() so the finish is never missed. Using `context` as the receiver
    // drops the callback if the context dies first.
    QObject::connect(job, &QKeychain::Job::finished, context, [done = std::move(done)](QKeychain::Job* finished) {
        auto* reader = static_cast<QKeychain::ReadPasswordJob*>(finished);
        switch (reader->error()) {
        case QKeychain::NoError:
            done({Keyring::Status::Found, reader->textData(), {}});
            break;
        case QKeychain::EntryNotFound:
            done({Keyring::Status::Missing, {}, {}});
            break;
        case QKeychain::AccessDenied:
        case QKeychain::AccessDeniedByUser:
            done({Keyring::Status::Refused, {}, reader->errorString()});
            break;
        // Any other error, such as no keyring on the bus, counts as Unavailable and carries the
        // job's message.
        default:
            done({Keyring::Status::Unavailable, {}, reader->errorString()});
        }
    });
    job->start();
}

void SecretServiceKeyring::write(const QString& name, const QString& secret, QObject* context, WriteDone done) {
    auto* job = new QKeychain::WritePasswordJob(kService);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(name);
    job->setTextData(secret);
    QObject::connect(job, &QKeychain::Job::finished, context, [done = std::move(done)](QKeychain::Job* finished) {
        // An empty string tells the caller the secret was kept.
        done(finished->error() == QKeychain::NoError ? QString() : finished->errorString());
    });
    job->start();
}
