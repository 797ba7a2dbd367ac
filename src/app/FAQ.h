#pragma once

#include <QList>
#include <QString>

// One question of the FAQ screen with its answer.
struct FAQ {
    QString question;
    QString answer;
};

// The fixed, ordered list, built on first use and never changed.
const QList<FAQ>& faqs();
