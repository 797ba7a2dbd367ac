#pragma once

#include <QObject>
#include <QString>

#include <functional>

// One secret kept in the desktop's keyring under a name, read and written without waiting: a keyring
// may have to ask the user to unlock it. Every callback runs on the caller's thread while `context` lives.
class Keyring {
public:
    // Unavailable: no keyring answered. Refused: one answered but would not give the secret (the user
    // dismissed its unlock prompt, or it denies this program).
    enum class Status { Found, Missing, Unavailable, Refused };
    struct Answer {
        Status status = Status::Unavailable;
        QString secret; // Found only
        QString error;  // Unavailable and Refused: why there is no secret
    };
    using ReadDone = std::function<void(const Answer& answer)>;
    // `error` empty when the secret is kept.
    using WriteDone = std::function<void(const QString& error)>;

    virtual ~Keyring() = default;
    virtual void read(const QString& name, QObject* context, ReadDone done) = 0;
    virtual void write(const QString& name, const QString& secret, QObject* context, WriteDone done) = 0;
};

// The Secret Service keyring of the desktop session (GNOME Keyring, KWallet and the like), through
// QtKeychain; its entries are filed under the service "Tavrin".
class SecretServiceKeyring final : public Keyring {
public:
    void read(const QString& name, QObject* context, ReadDone done) override;
    void write(const QString& name, const QString& secret, QObject* context, WriteDone done) override;
};
