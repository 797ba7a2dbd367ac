#pragma once

#include "platform/Keyring.h"

#include <QMap>
#include <QTimer>

#include <memory>

// A keyring kept in memory, answering a turn later as a real one does. Its entries live in a shared
// store, so a stand-in made for a "restarted" program finds what the earlier one kept.
class KeyringStandIn final : public Keyring {
public:
    enum class Mode { Working, Unavailable, RefusesWrites, RefusesReads };
    struct Store {
        QMap<QString, QString> entries;
        int writes = 0;
    };

    explicit KeyringStandIn(Mode mode, std::shared_ptr<Store> store = std::make_shared<Store>())
        : m_mode(mode)
        , m_store(std::move(store)) {}

    void read(const QString& name, QObject* context, ReadDone done) override {
        QTimer::singleShot(0, context, [mode = m_mode, store = m_store, name, done = std::move(done)] {
            if (mode == Mode::Unavailable)
                done({Status::Unavailable, {}, QStringLiteral("no keyring in this test")});
            else if (mode == Mode::RefusesReads)
                done({Status::Refused, {}, QStringLiteral("the unlock prompt was dismissed")});
            else if (store->entries.contains(name))
                done({Status::Found, store->entries.value(name), {}});
            else
                done({Status::Missing, {}, {}});
        });
    }

    void write(const QString& name, const QString& secret, QObject* context, WriteDone done) override {
        QTimer::singleShot(0, context, [mode = m_mode, store = m_store, name, secret, done = std::move(done)] {
            if (mode != Mode::Working) {
                done(QStringLiteral("the keyring refused the secret"));
                return;
            }
            store->entries.insert(name, secret);
            ++store->writes;
            done({});
        });
    }

private:
    Mode m_mode;
    std::shared_ptr<Store> m_store;
};
