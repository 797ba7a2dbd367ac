#pragma once

#include <QByteArray>
#include <QString>

// A picture the student attaches to a question, as the model request carries it: JPEG bytes whatever the
// file held, scaled down so its longer side is at most kMaxSide pixels. Decoding is slow for large files:
// call it on a worker thread.
struct ModelPicture {
    static constexpr int kMaxSide = 2048;

    QByteArray jpeg; // empty when the file could not be read as a picture
    QString error;   // why not, for the log

    static ModelPicture fromFile(const QString& path);
};
