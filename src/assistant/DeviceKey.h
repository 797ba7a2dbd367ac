#pragma once

#include "platform/Keyring.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The chat store's password: a random 256-bit value (64 hexadecimal digits) made once per installation
// and kept in the desktop's keyring. Where no keyring answers it is kept in "chat-key" in the app's data
// folder, readable by the user alone, as browsers keep theirs on Linux without a keyring. A key found in
// either place is used from then on; a new one is made only when neither holds one. A keyring that answers
// but refuses (its unlock prompt dismissed) gives no key this time rather than a new one.
class DeviceKey final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeviceKey)
public:
    // `key` set, or nullopt with `error` saying why no key could be had or kept.
    using Done = std::function<void(const std::optional<QString>& key, const QString& error)>;

    static DeviceKey& instance();

    // At once when the key is known, else once it is; calls are answered in the order they were made,
    // each only while its context lives. A failure is tried again by the next call.
    void obtain(QObject* context, Done done);

    // The keyring entry's name and the fallback file.
    static QString keyringName();
    static QString fallbackPath();

    // Forgets the key and uses `keyring` from now on.
    void resetForTesting(std::unique_ptr<Keyring> keyring);

private:
    explicit DeviceKey(std::unique_ptr<Keyring> keyring);
    void readKeyring();
    // With no key in the keyring: the fallback file's, else a new one kept in the keyring when
    // `keyringWorks`, in the file otherwise.
    void useFallbackFile(bool keyringWorks);
    void keepInKeyring(const QString& key);
    void keepInFile(const QString& key);
    void finish(const std::optional<QString>& key, const QString& error);

    struct Waiting {
        QPointer<QObject> context;
        Done done;
    };

    std::unique_ptr<Keyring> m_keyring;
    std::optional<QString> m_key;
    QList<Waiting> m_waiting;
    bool m_working = false;
    // Bumped by resetForTesting, so answers of the keyring before it are dropped.
    int m_generation = 0;
};
