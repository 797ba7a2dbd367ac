#pragma once

#include <QObject>
#include <QString>

// What the documents subsystem announces to the rest of the program: a download was saved in the
// documents folder (from any screen's download service).
class DocumentEvents final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DocumentEvents)
public:
    static DocumentEvents& instance();

Q_SIGNALS:
    void downloadSaved(const QString& path);

private:
    DocumentEvents() = default;
};
