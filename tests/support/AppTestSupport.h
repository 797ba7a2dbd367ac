#pragma once

#include "platform/Settings.h"

#include <QStandardPaths>
#include <QString>

// Shared start of the shell tests (header-only: each test is its own executable).

// Test-mode folders and the built-in settings. Nothing may leave the machine: the
// home banner's store goes to a closed loopback port.
inline void loadOfflineSettings() {
    QStandardPaths::setTestModeEnabled(true);
    Settings::load();
    Settings::setForTesting(QStringLiteral("codehost.asset_store"), QStringLiteral("http://127.0.0.1:9/store"));
}
