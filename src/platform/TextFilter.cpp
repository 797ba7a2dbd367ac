#include "platform/TextFilter.h"

TextFilter::TextFilter(const QString& query)
    : m_needle(query.toLower()) {}

bool TextFilter::matches(const QString& text) const {
    return text.toLower().contains(m_needle);
}
