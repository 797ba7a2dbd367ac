#include "platform/Notifier.h"

#include "platform/DesktopNotifier.h"

#include <QCoreApplication>

namespace {

std::unique_ptr<Notifier>& installed() {
    static std::unique_ptr<Notifier> notifier;
    return notifier;
}

// The D-Bus notifier holds a bus connection, which must go before the
// application object rather than at static destruction.
void dropAtExit() {
    Platform::resetNotifier();
}

} // namespace

Notifier& Platform::notifier() {
    std::unique_ptr<Notifier>& slot = installed();
    if (!slot) {
        static bool registered = false;
        if (!registered) {
            qAddPostRoutine(dropAtExit);
            registered = true;
        }
        slot = std::make_unique<DesktopNotifier>();
    }
    return *slot;
}

void Platform::setNotifier(std::unique_ptr<Notifier> notifier) {
    installed() = std::move(notifier);
}

void Platform::resetNotifier() {
    installed().reset();
}
