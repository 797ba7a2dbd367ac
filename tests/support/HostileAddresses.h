#pragma once

#include <QList>
#include <QString>

// Addresses a hostile page, feed, post or model answer may carry, none of which may leave the
// program: each table of a place that opens or fetches outside addresses runs through all of them.
struct HostileAddress {
    const char* name;
    QString address;
};

inline QList<HostileAddress> hostileAddresses() {
    return {
        {"file", QStringLiteral("file:///etc/passwd")},
        {"file, host", QStringLiteral("file://localhost/etc/passwd")},
        {"absolute path", QStringLiteral("/usr/bin/xterm")},
        {"bare name", QStringLiteral("evil.desktop")},
        {"relative path", QStringLiteral("../../.ssh/id_rsa")},
        {"option", QStringLiteral("--help")},
        {"javascript", QStringLiteral("javascript:alert(1)")},
        {"data", QStringLiteral("data:text/html,<script>alert(1)</script>")},
        {"vscode", QStringLiteral("vscode://file/etc/passwd")},
        {"smb", QStringLiteral("smb://evil.example/share")},
        {"ssh", QStringLiteral("ssh://evil.example")},
        {"mailto with query", QStringLiteral("mailto:a@evil.example?attach=/etc/passwd")},
        {"http without host", QStringLiteral("http:///etc/passwd")},
        {"https, host left out", QStringLiteral("https:etc/passwd")},
    };
}
