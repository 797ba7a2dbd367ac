#include "platform/TextFilter.h"

TextFilter::TextFilter(const QString& query)
    : m_needle(query.toLower()) {}

bool TextFilter::matches(const QString& text) const {
    // Every text holds the empty query; lower-casing thousands of them to find that out
    // was most of a list's first filtering.
    return m_needle.isEmpty() || text.toLower().contains(m_needle);
}
