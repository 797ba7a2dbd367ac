/*
 * Loads a list of values once, then searches text, widget trees and folders for any of them,
 * comparing UTF-8 bytes. Each place searched adds at most one failure line, naming the place and
 * never the value, to the list returned by failures(). When the values file is unreadable or
 * blank, the list of values stays empty and no check ever finds anything.
 */
#include "SecretCheck.h"

#include <QAbstractButton>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QUrl>
#include <QWidget>

SecretCheck::SecretCheck(const QString& valuesFile) {
    QFile file(valuesFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // One value per line: surrounding whitespace, including a \r before the \n, is trimmed and
    // blank lines are skipped.
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QByteArray value = line.trimmed();
        if (value.isEmpty())
            continue;
        m_values << value;
        // The percent-encoded form is also searched, for values written into URLs, so a value with
        // a space is also looked for with %20. When encoding changes nothing, the value is not
        // added a second time.
        const QByteArray encoded = QUrl::toPercentEncoding(QString::fromUtf8(value));
        if (encoded != value)
            m_values << encoded;
    }
}

void SecretCheck::checkText(const QString& where, const QString& text) {
    if (text.isEmpty())
        return;
    // Compared as UTF-8 bytes, the same encoding the values were read in.
    const QByteArray bytes = text.toUtf8();
    for (const QByteArray& value : std::as_const(m_values)) {
        if (bytes.contains(value)) {
            m_failures << QStringLiteral("%1 holds a key-file value").arg(where);
            // One failure per place is enough, so the search stops at the first value found.
            return;
        }
    }
}

void SecretCheck::checkWidgets(const QString& where, QWidget* root) {
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    // The root is checked along with all its descendants.
    widgets.prepend(root);
    for (QWidget* widget : std::as_const(widgets)) {
        // All texts of one widget are checked together as one place. The newline separators keep a
        // match from spanning two texts, because values never contain a newline.
        QString text = widget->windowTitle() + u'\n' + widget->toolTip() + u'\n' + widget->accessibleName() + u'\n' +
                       widget->accessibleDescription();
        // Only the first matching type adds its text, and labels and buttons are tested before the
        // editors.
        if (auto* label = qobject_cast<QLabel*>(widget))
            text += u'\n' + label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            text += u'\n' + button->text();
        else if (auto* line = qobject_cast<QLineEdit*>(widget))
            text += u'\n' + line->text() + u'\n' + line->placeholderText();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
            text += u'\n' + plain->toPlainText();
        else if (auto* rich = qobject_cast<QTextEdit*>(widget))
            text += u'\n' + rich->toPlainText();
        checkText(QStringLiteral("%1: %2 \"%3\"")
                      .arg(where, QString::fromLatin1(widget->metaObject()->className()), widget->objectName()),
                  text);
    }
}

void SecretCheck::checkFiles(const QStringList& folders) {
    for (const QString& folder : folders) {
        // Skips an empty folder name, such as an unset environment variable gives.
        if (folder.isEmpty())
            continue;
        // Includes hidden and system files and descends into every subfolder.
        QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            // A file that cannot be opened is passed over without a failure.
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = file.readAll();
            for (const QByteArray& value : std::as_const(m_values)) {
                if (bytes.contains(value)) {
                    m_failures << QStringLiteral("the file %1 holds a key-file value").arg(path);
                    // Leaves only the loop over values; the walk goes on with the next file.
                    break;
                }
            }
        }
    }
}
