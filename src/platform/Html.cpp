/*
 * Wraps gumbo's HTML5 parse tree. HtmlDocument owns a private copy of the UTF-8 source and the
 * parse output; copies of a document share that output through one shared_ptr. HtmlElement is a
 * bare node pointer into the tree. Element accessors read gumbo nodes directly, while select and
 * selectFirst hand the node and selector to SelectorMatcher. A document that was never parsed
 * gives a null root and no matches.
 */
#include "Html.h"

#include "SelectorMatcher.h"

#include <gumbo.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Looks the name up lower-cased, so "HREF" finds href; only elements and templates carry
// attributes, and the first attribute with the name wins.
const GumboAttribute* findAttribute(const GumboNode* node, const QString& name) {
    if (node == nullptr || (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE))
        return nullptr;
    // gumbo stores HTML attribute names in lower case.
    const QByteArray wanted = name.toLower().toUtf8();
    const GumboVector& attributes = node->v.element.attributes;
    for (unsigned i = 0; i < attributes.length; ++i) {
        const auto* attribute = static_cast<const GumboAttribute*>(attributes.data[i]);
        if (std::strcmp(attribute->name, wanted.constData()) == 0)
            return attribute;
    }
    return nullptr;
}

// Parse errors are never read. Recording one copies the whole stack of open
// elements, so a page of thousands of unclosed elements took seconds (one
// error per element at its end); without recording, the tree is the same.
const GumboOptions& parseOptions() {
    // Built once on first use as a function-local static and used for both parsing and destroying.
    static const GumboOptions options = [] {
        GumboOptions result = kGumboDefaultOptions;
        result.max_errors = 0;
        return result;
    }();
    return options;
}

} // namespace

QString HtmlElement::tagName() const {
    return htmlTagName(m_node);
}

QString HtmlElement::text() const {
    if (m_node == nullptr)
        return {};
    // An explicit stack instead of recursion, so a deeply nested page costs heap rather than call
    // stack.
    std::string out;
    std::vector<const GumboNode*> stack{m_node};
    while (!stack.empty()) {
        const GumboNode* node = stack.back();
        stack.pop_back();
        // Comments and other node kinds add nothing: for <p>a<!--x--><b>b</b>c</p> the text is
        // "abc".
        switch (node->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA:
            out += node->v.text.text;
            break;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE: {
            const GumboVector& children = node->v.element.children;
            // Pushed in reverse so they come off the stack in document order.
            for (unsigned i = children.length; i > 0; --i)
                stack.push_back(static_cast<const GumboNode*>(children.data[i - 1]));
            break;
        }
        default:
            break;
        }
    }
    return QString::fromUtf8(out.data(), static_cast<qsizetype>(out.size()));
}

std::optional<QString> HtmlElement::attribute(const QString& name) const {
    const GumboAttribute* attribute = findAttribute(m_node, name);
    // nullopt means the attribute is absent, which differs from one present with an empty value.
    if (attribute == nullptr)
        return std::nullopt;
    return QString::fromUtf8(attribute->value);
}

QString HtmlElement::attributeOr(const QString& name, const QString& fallback) const {
    return attribute(name).value_or(fallback);
}

QList<HtmlElement> HtmlElement::select(const QString& selector) const {
    return SelectorMatcher::selectAll(m_node, selector);
}

HtmlElement HtmlElement::selectFirst(const QString& selector) const {
    return SelectorMatcher::selectFirst(m_node, selector);
}

QList<HtmlElement> HtmlElement::children() const {
    QList<HtmlElement> result;
    // Text, whitespace and comment children are skipped, so <p>a<b>b</b></p> has one child.
    if (m_node == nullptr || (m_node->type != GUMBO_NODE_ELEMENT && m_node->type != GUMBO_NODE_TEMPLATE))
        return result;
    const GumboVector& children = m_node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        auto* child = static_cast<GumboNode*>(children.data[i]);
        if (child->type == GUMBO_NODE_ELEMENT || child->type == GUMBO_NODE_TEMPLATE)
            result.append(HtmlElement(child));
    }
    return result;
}

HtmlDocument HtmlDocument::parse(const QString& html) {
    return parse(html.toUtf8());
}

HtmlDocument HtmlDocument::parse(const QByteArray& utf8) {
    HtmlDocument document;
    document.m_source = utf8;
    // A private copy that never detaches: gumbo's nodes point into it.
    document.m_source.detach();
    // Parsed from the document's own buffer, which lives as long as the document and its copies.
    GumboOutput* output = gumbo_parse_with_options(&parseOptions(), document.m_source.constData(),
                                                   static_cast<size_t>(document.m_source.size()));
    // The deleter frees the tree with the same options once the last copy of the document goes.
    document.m_output.reset(output, [](GumboOutput* parsed) { gumbo_destroy_output(&parseOptions(), parsed); });
    return document;
}

HtmlElement HtmlDocument::root() const {
    return m_output ? HtmlElement(m_output->root) : HtmlElement();
}

QList<HtmlElement> HtmlDocument::select(const QString& selector) const {
    // Searches from the document node, so unlike root().select the <html> element itself can
    // match.
    return m_output ? SelectorMatcher::selectAll(m_output->document, selector) : QList<HtmlElement>();
}

HtmlElement HtmlDocument::selectFirst(const QString& selector) const {
    return m_output ? SelectorMatcher::selectFirst(m_output->document, selector) : HtmlElement();
}
