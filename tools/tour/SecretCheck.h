#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// Looks for the key file's values where they must never be: the debug log,
// files the app wrote, and text on screen. Each find is one failure line
// naming where it was, never the value itself.
class SecretCheck final {
public:
    // The values, one a line (tavrin-sample-backend --write-secrets); none when the file cannot be read.
    explicit SecretCheck(const QString& valuesFile);

    bool isActive() const { return !m_values.isEmpty(); }
    void checkText(const QString& where, const QString& text);
    // Every text a widget below `root` shows or announces.
    void checkWidgets(const QString& where, QWidget* root);
    // Every file below each folder.
    void checkFiles(const QStringList& folders);

    const QStringList& failures() const { return m_failures; }

private:
    // The forms a value can take when written: as it is and percent-encoded.
    QList<QByteArray> m_values;
    QStringList m_failures;
};
