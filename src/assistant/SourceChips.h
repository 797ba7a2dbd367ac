#pragma once

#include "assistant/ChatRecord.h"

#include <QWidget>

// The study-unit pages an answer was given from, under its bubble: one chip a page,
// "Unit 3 Functions, p. 12", in the order the passages were numbered; a chip opens its page.
class SourceChips final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SourceChips)
public:
    SourceChips(const QList<StudySource>& sources, QWidget* parent = nullptr);

    static QString chipText(const StudySource& source);

Q_SIGNALS:
    // `index` counts from 0, as the sources do.
    void sourceRequested(int index);
};
