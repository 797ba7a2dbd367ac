#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

struct GumboInternalOutput;
struct GumboInternalNode;

class HtmlDocument;

// A view of one element of a parsed document. Valid while its document lives.
class HtmlElement {
public:
    HtmlElement() = default;

    bool isNull() const { return m_node == nullptr; }
    QString tagName() const; // lower case
    QString text() const;    // whole text content, whitespace unchanged
    std::optional<QString> attribute(const QString& name) const;
    QString attributeOr(const QString& name, const QString& fallback = {}) const;

    // Matches among the descendants of this element, in document order.
    QList<HtmlElement> select(const QString& selector) const;
    HtmlElement selectFirst(const QString& selector) const; // null when none
    QList<HtmlElement> children() const;                    // element children only

private:
    friend class HtmlDocument;
    friend class SelectorMatcher;
    explicit HtmlElement(GumboInternalNode* node)
        : m_node(node) {}
    GumboInternalNode* m_node = nullptr;
};

// An HTML5 document parsed with gumbo. Never fails: malformed markup is repaired
// the way browsers repair it.
class HtmlDocument {
public:
    static HtmlDocument parse(const QString& html);
    static HtmlDocument parse(const QByteArray& utf8);

    HtmlElement root() const; // the <html> element
    QList<HtmlElement> select(const QString& selector) const;
    HtmlElement selectFirst(const QString& selector) const;

private:
    std::shared_ptr<GumboInternalOutput> m_output;
    QByteArray m_source; // gumbo points into this buffer
};

// One scraped link: its title and its address as found in the page (keys
// "title" and "url"). Made absolute or trimmed only where a screen says so.
struct LinkEntry {
    QString title;
    QString url;

    friend bool operator==(const LinkEntry&, const LinkEntry&) = default;
};

// A selector that does not parse is a programming error: it is logged with the
// selector's text and matches nothing.
bool isValidSelector(const QString& selector);
