#pragma once

#include <QString>

// The search of every list screen: a query matches each text that contains it, both compared
// in lower case. An empty query matches every text.
//
//   const TextFilter filter(query);
//   for (const Course& course : courses)
//       if (filter.matches(course.name)) ...
class TextFilter final {
public:
    explicit TextFilter(const QString& query);

    bool matches(const QString& text) const;

private:
    QString m_needle;
};
