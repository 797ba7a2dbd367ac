#pragma once

#include "assistant/ChatRecord.h"

#include <QList>
#include <QString>

#include <functional>

class QObject;

// A stretch of a downloaded study unit sent with a question.
struct StudyPassage {
    StudySource source;
    QString text;

    bool operator==(const StudyPassage&) const = default;
};

// Where the assistant finds passages for a question: best first, five at most, none when no downloaded
// unit mentions it. The lookup runs off the UI thread; `done` runs on it, and not at all once
// `context` has gone. The application provides it (from the document index); the assistant knows no more.
using StudyPassagesDone = std::function<void(const QList<StudyPassage>& passages)>;
using StudySources = std::function<void(const QString& question, QObject* context, StudyPassagesDone done)>;
