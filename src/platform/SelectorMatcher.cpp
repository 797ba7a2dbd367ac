/*
 * Compiles a CSS selector list into alternatives, each made of compounds joined by descendant or
 * child combinators, and finds the elements of a gumbo tree that match it. compile() runs the
 * recursive-descent Parser and keeps results in a mutex-guarded cache shared by all threads.
 * selectAll and selectFirst walk the scope in document order with an explicit stack and ask one
 * ListMatcher about each element. The ListMatcher holds one ComplexMatcher per alternative, and
 * their memo tables are keyed by node pointers and live for one query only.
 */
#include "SelectorMatcher.h"

#include "Log.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <gumbo.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

// Bound on cached compiled selectors; reaching it clears the whole cache rather than evicting one
// entry.
constexpr qsizetype kCachedSelectors = 256;

bool isElement(const GumboNode* node) {
    return node != nullptr && (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE);
}

bool isCssWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Every byte from 0x80 up counts as a name start, so a UTF-8 encoded non-ASCII character is
// accepted byte by byte.
bool isNameStart(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}

bool isNameChar(unsigned char c) {
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isHexDigit(char c) {
    return hexValue(c) >= 0;
}

// Encodes one code point, turning zero, values past U+10FFFF and surrogates into U+FFFD. Example:
// 0xE9 takes the two-byte branch and gives 0xC3 0xA9.
void appendUtf8(std::string& out, char32_t code) {
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = 0xFFFD;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// ASCII-only lowering: non-ASCII bytes are kept as they are.
std::string toLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// A recursive-descent reader of the selector grammar we support. Works on the
// UTF-8 bytes so attribute values compare directly with gumbo's strings.
class Parser {
public:
    explicit Parser(std::string text)
        : m_text(std::move(text)) {}

    // Parses a comma-separated list. Any error empties the alternatives, so the result holds
    // either alternatives or an error, never both. Example: "a, " fails with "a selector must
    // follow ','".
    SelectorMatcher::Compiled run() {
        SelectorMatcher::Compiled result;
        skipWhitespace();
        if (atEnd()) {
            result.error = QStringLiteral("empty selector");
            return result;
        }
        while (true) {
            SelectorMatcher::Complex complex;
            if (!parseComplex(complex))
                break;
            result.alternatives.push_back(std::move(complex));
            skipWhitespace();
            if (atEnd())
                break;
            if (peek() != ',') {
                fail("unexpected character");
                break;
            }
            ++m_pos;
            skipWhitespace();
            if (atEnd()) {
                fail("a selector must follow ','");
                break;
            }
        }
        if (!m_error.isEmpty()) {
            result.alternatives.clear();
            result.error = m_error;
        }
        return result;
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }

    // Returns whether any whitespace was skipped, which is how parseComplex tells a descendant
    // combinator from a stray character.
    bool skipWhitespace() {
        const size_t start = m_pos;
        while (!atEnd() && isCssWhitespace(m_text[m_pos]))
            ++m_pos;
        return m_pos != start;
    }

    // Only the first error is kept, with the byte offset where it occurred, so later failures
    // while unwinding cannot replace it.
    void fail(const char* what) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1 at offset %2").arg(QLatin1String(what)).arg(m_pos);
    }

    bool parseComplex(SelectorMatcher::Complex& complex) {
        SelectorMatcher::Compound first;
        if (!parseCompound(first))
            return false;
        complex.compounds.push_back(std::move(first));
        while (true) {
            // Whitespace before '>' or ',' is not a combinator; only whitespace followed by
            // another compound is a descendant combinator. Example: "div > p" gives Child and "div
            // p" gives Descendant.
            const bool hadWhitespace = skipWhitespace();
            if (atEnd() || peek() == ',')
                return true;
            SelectorMatcher::Combinator combinator;
            if (peek() == '>') {
                ++m_pos;
                skipWhitespace();
                combinator = SelectorMatcher::Combinator::Child;
            } else if (peek() == '+' || peek() == '~') {
                fail("sibling combinators are not supported");
                return false;
            } else if (hadWhitespace) {
                combinator = SelectorMatcher::Combinator::Descendant;
            } else {
                fail("unexpected character");
                return false;
            }
            SelectorMatcher::Compound next;
            if (!parseCompound(next))
                return false;
            complex.combinators.push_back(combinator);
            complex.compounds.push_back(std::move(next));
        }
    }

    // A compound is an optional tag or '*' followed by any number of id, class and attribute
    // parts, and at least one piece must be present. Tag names are lowercased and looked up in
    // gumbo's tag table, and a name gumbo does not know is kept as text in unknownTag. Ids and
    // class names keep their case.
    bool parseCompound(SelectorMatcher::Compound& compound) {
        bool any = false;
        if (peek() == '*') {
            ++m_pos;
            any = true;
        } else if (startsIdentifier()) {
            std::string name = toLower(readName());
            const GumboTag tag = gumbo_tagn_enum(name.data(), static_cast<unsigned>(name.size()));
            if (tag == GUMBO_TAG_UNKNOWN)
                compound.unknownTag = std::move(name);
            else
                compound.tag = tag;
            any = true;
        }
        while (!atEnd()) {
            const char c = peek();
            if (c == '#') {
                ++m_pos;
                // Unlike a class name, an id may start with a digit or '-', so here only a name
                // character or an escape is required.
                if (atEnd() || !(isNameChar(static_cast<unsigned char>(peek())) || peek() == '\\')) {
                    fail("an id must follow '#'");
                    return false;
                }
                compound.id = readName();
            } else if (c == '.') {
                ++m_pos;
                if (!startsIdentifier()) {
                    fail("a class name must follow '.'");
                    return false;
                }
                compound.classes.push_back(readName());
            } else if (c == '[') {
                ++m_pos;
                SelectorMatcher::AttributeTest test;
                if (!parseAttribute(test))
                    return false;
                compound.attributes.push_back(std::move(test));
            } else if (c == ':') {
                fail("pseudo-classes are not supported");
                return false;
            } else {
                break;
            }
            any = true;
        }
        if (!any) {
            fail(atEnd() ? "selector ends where a selector was expected" : "a selector was expected");
            return false;
        }
        return true;
    }

    // Reads what follows '[': a lowercased name, then either ']' with no operator set, or an
    // operator, a quoted or bare value and ']'. Whitespace is allowed around each piece. Example:
    // [data-x ^= "ab"] gives name data-x, Prefix and value ab.
    bool parseAttribute(SelectorMatcher::AttributeTest& test) {
        skipWhitespace();
        if (!startsIdentifier()) {
            fail("an attribute name must follow '['");
            return false;
        }
        test.name = toLower(readName());
        skipWhitespace();
        if (peek() == ']') {
            ++m_pos;
            return true;
        }
        using Op = SelectorMatcher::AttributeTest::Op;
        const char c = peek();
        if (c == '=') {
            test.op = Op::Equals;
            ++m_pos;
        } else if ((c == '~' || c == '^' || c == '$' || c == '*') && m_pos + 1 < m_text.size() &&
                   m_text[m_pos + 1] == '=') {
            test.op = c == '~' ? Op::Includes : c == '^' ? Op::Prefix : c == '$' ? Op::Suffix : Op::Contains;
            m_pos += 2;
        } else {
            fail("unsupported attribute operator");
            return false;
        }
        skipWhitespace();
        if (peek() == '"' || peek() == '\'') {
            if (!readQuoted(test.value))
                return false;
        } else if (!atEnd() && (isNameChar(static_cast<unsigned char>(peek())) || peek() == '\\')) {
            test.value = readName();
        } else {
            fail("an attribute value must follow the operator");
            return false;
        }
        skipWhitespace();
        if (peek() != ']') {
            fail("']' expected");
            return false;
        }
        ++m_pos;
        return true;
    }

    // An identifier starts with a letter, underscore, non-ASCII byte or escape, or with '-'
    // followed by one of those or by another '-'.
    bool startsIdentifier() const {
        if (atEnd())
            return false;
        const auto c = static_cast<unsigned char>(peek());
        if (isNameStart(c) || c == '\\')
            return true;
        // "-name" is an identifier too, "-5" is not.
        if (c == '-' && m_pos + 1 < m_text.size()) {
            const auto next = static_cast<unsigned char>(m_text[m_pos + 1]);
            return isNameStart(next) || next == '-' || next == '\\';
        }
        return false;
    }

    // Name characters and escapes; the caller has checked that one is there.
    std::string readName() {
        std::string out;
        while (!atEnd()) {
            const auto c = static_cast<unsigned char>(peek());
            if (c == '\\') {
                readEscape(out);
            } else if (isNameChar(c)) {
                out += static_cast<char>(c);
                ++m_pos;
            } else {
                break;
            }
        }
        return out;
    }

    // Called with m_pos on the backslash. Up to six hex digits form a code point, and one
    // whitespace after them is consumed as the terminator; any other character is taken literally.
    // Example: "\31 23" reads 0x31, so the name becomes "123". A backslash at the very end gives
    // U+FFFD.
    void readEscape(std::string& out) {
        ++m_pos; // the backslash
        if (atEnd()) {
            appendUtf8(out, 0xFFFD);
            return;
        }
        if (isHexDigit(peek())) {
            char32_t code = 0;
            int digits = 0;
            while (!atEnd() && digits < 6 && isHexDigit(peek())) {
                code = code * 16 + static_cast<char32_t>(hexValue(peek()));
                ++m_pos;
                ++digits;
            }
            if (!atEnd() && isCssWhitespace(peek()))
                ++m_pos;
            appendUtf8(out, code);
            return;
        }
        out += peek();
        ++m_pos;
    }

    // Copies bytes up to the matching quote; the other quote character does not end the string.
    // Reaching the end first fails as unterminated.
    bool readQuoted(std::string& out) {
        const char quote = peek();
        ++m_pos;
        while (!atEnd()) {
            const char c = peek();
            if (c == quote) {
                ++m_pos;
                return true;
            }
            if (c == '\\') {
                if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '\n') {
                    m_pos += 2; // an escaped line break continues the string
                    continue;
                }
                readEscape(out);
            } else {
                out += c;
                ++m_pos;
            }
        }
        fail("unterminated string");
        return false;
    }

    std::string m_text;
    size_t m_pos = 0;
    QString m_error;
};

// Finds the first attribute whose name equals `name` exactly and case-sensitively. The HTML parser
// lowercases attribute names, which is why test names are lowered when parsed.
const char* attributeValue(const GumboElement& element, const char* name) {
    const GumboVector& attributes = element.attributes;
    for (unsigned i = 0; i < attributes.length; ++i) {
        const auto* attribute = static_cast<const GumboAttribute*>(attributes.data[i]);
        if (std::strcmp(attribute->name, name) == 0)
            return attribute->value;
    }
    return nullptr;
}

// Whether the whitespace-separated list `list` holds `word`.
bool listContains(const char* list, const std::string& word) {
    const size_t length = word.size();
    const char* p = list;
    while (*p != '\0') {
        while (*p != '\0' && isCssWhitespace(*p))
            ++p;
        const char* start = p;
        while (*p != '\0' && !isCssWhitespace(*p))
            ++p;
        if (static_cast<size_t>(p - start) == length && length != 0 && std::memcmp(start, word.data(), length) == 0)
            return true;
    }
    return false;
}

// A missing attribute fails every test. Includes, Prefix, Suffix and Contains never match an empty
// wanted value, and Includes also rejects a wanted value containing whitespace. Example:
// [class$="x"] against "a-x" compares the last byte and matches.
bool attributeMatches(const SelectorMatcher::AttributeTest& test, const char* value) {
    using Op = SelectorMatcher::AttributeTest::Op;
    if (value == nullptr)
        return false;
    const size_t valueLength = std::strlen(value);
    const std::string& wanted = test.value;
    switch (test.op) {
    case Op::Exists:
        return true;
    case Op::Equals:
        return valueLength == wanted.size() && std::memcmp(value, wanted.data(), valueLength) == 0;
    case Op::Includes:
        if (wanted.empty() || wanted.find_first_of(" \t\n\r\f") != std::string::npos)
            return false;
        return listContains(value, wanted);
    case Op::Prefix:
        return !wanted.empty() && valueLength >= wanted.size() && std::memcmp(value, wanted.data(), wanted.size()) == 0;
    case Op::Suffix:
        return !wanted.empty() && valueLength >= wanted.size() &&
               std::memcmp(value + valueLength - wanted.size(), wanted.data(), wanted.size()) == 0;
    case Op::Contains:
        return !wanted.empty() && std::strstr(value, wanted.c_str()) != nullptr;
    }
    return false;
}

// Recovers the written tag name of an element gumbo did not recognise.
// gumbo_tag_from_original_text narrows the piece to the name inside the brackets, and the name is
// then lowercased. Missing or empty original text gives an empty name.
std::string unknownTagName(const GumboElement& element) {
    GumboStringPiece piece = element.original_tag;
    if (piece.data == nullptr || piece.length == 0)
        return {};
    gumbo_tag_from_original_text(&piece);
    return toLower(std::string(piece.data, piece.length));
}

// Checks the tag first, then the id, classes and attributes, returning false at the first
// mismatch. A negative tag means no known tag was given; then a non-empty unknownTag must equal
// the element's lowercased written name. With neither set, every element passes the tag check.
bool compoundMatches(const SelectorMatcher::Compound& compound, const GumboNode* node) {
    if (!isElement(node))
        return false;
    const GumboElement& element = node->v.element;
    if (compound.tag >= 0) {
        if (element.tag != static_cast<GumboTag>(compound.tag))
            return false;
    } else if (!compound.unknownTag.empty()) {
        if (element.tag != GUMBO_TAG_UNKNOWN || unknownTagName(element) != compound.unknownTag)
            return false;
    }
    if (!compound.id.empty()) {
        const char* id = attributeValue(element, "id");
        if (id == nullptr || compound.id != id)
            return false;
    }
    if (!compound.classes.empty()) {
        const char* classes = attributeValue(element, "class");
        if (classes == nullptr)
            return false;
        for (const std::string& name : compound.classes) {
            if (!listContains(classes, name))
                return false;
        }
    }
    for (const SelectorMatcher::AttributeTest& test : compound.attributes) {
        if (!attributeMatches(test, attributeValue(element, test.name.c_str())))
            return false;
    }
    return true;
}

// Matches one complex selector right to left. Every answer about a (compound,
// element) pair is remembered for the whole query, so each element is examined
// at most once per compound however deep the page nests: a descendant
// combinator asks "does some ancestor match?", and that answer is shared by
// every element on the way up. Without it, "a b c d" over a page of deeply
// nested, repeating elements retries every combination of ancestors.
class ComplexMatcher {
public:
    explicit ComplexMatcher(const SelectorMatcher::Complex& complex)
        : m_complex(complex)
        , m_matchesAt(complex.compounds.size())
        , m_ancestorMatches(complex.compounds.size()) {}

    // Starts from the rightmost compound, which must match the element itself.
    bool matches(const GumboNode* node) { return matchesAt(m_complex.compounds.size() - 1, node); }

private:
    // Whether `node` matches compounds[index] with everything left of it.
    // Only the part left of a matching compound is worth remembering; the
    // compound itself is cheaper to test again than to look up.
    bool matchesAt(size_t index, const GumboNode* node) {
        if (!compoundMatches(m_complex.compounds[index], node))
            return false;
        if (index == 0)
            return true;
        auto& known = m_matchesAt[index];
        if (const auto found = known.find(node); found != known.end())
            return found->second;
        const GumboNode* parent = node->parent;
        // Child needs the direct parent to match the compound on the left, while Descendant starts
        // at the parent and climbs. Example: for "ul > li", an li whose parent is a ul asks
        // matchesAt(0, ul), which only tests the ul.
        const bool result = m_complex.combinators[index - 1] == SelectorMatcher::Combinator::Child
                                ? isElement(parent) && matchesAt(index - 1, parent)
                                : selfOrAncestorMatches(index - 1, parent);
        known.emplace(node, result);
        return result;
    }

    // Whether `node` or one of its ancestors matches compounds[index] with
    // everything left of it. Walks up only to the first answer already known.
    bool selfOrAncestorMatches(size_t index, const GumboNode* node) {
        // Every node passed on the way up without an answer gets the final answer, so a later
        // climb from another element stops at the first of them. Example: for "div p" with three
        // nested spans under a div, one climb records true for the div and each span, and any
        // later p under them finds the answer at its parent.
        auto& known = m_ancestorMatches[index];
        std::vector<const GumboNode*> undecided;
        bool result = false;
        for (; isElement(node); node = node->parent) {
            if (const auto found = known.find(node); found != known.end()) {
                result = found->second;
                break;
            }
            if (matchesAt(index, node)) {
                result = true;
                known.emplace(node, true);
                break;
            }
            undecided.push_back(node);
        }
        for (const GumboNode* below : undecided)
            known.emplace(below, result);
        return result;
    }

    const SelectorMatcher::Complex& m_complex;
    // One memo per compound index. The entry for index 0 of m_matchesAt stays empty, because index
    // 0 returns before the lookup.
    std::vector<std::unordered_map<const GumboNode*, bool>> m_matchesAt;
    std::vector<std::unordered_map<const GumboNode*, bool>> m_ancestorMatches;
};

// A compiled selector list applied to many elements of one document.
class ListMatcher {
public:
    // Each ComplexMatcher keeps a reference to its Complex, so the Compiled must outlive this
    // ListMatcher.
    explicit ListMatcher(const SelectorMatcher::Compiled& compiled) {
        m_alternatives.reserve(compiled.alternatives.size());
        for (const SelectorMatcher::Complex& complex : compiled.alternatives)
            m_alternatives.emplace_back(complex);
    }

    // An element matches when any alternative matches, tried in order up to the first success.
    // Memos persist across calls on the same ListMatcher.
    bool matches(const GumboNode* node) {
        return std::any_of(m_alternatives.begin(), m_alternatives.end(),
                           [node](ComplexMatcher& alternative) { return alternative.matches(node); });
    }

private:
    std::vector<ComplexMatcher> m_alternatives;
};

// Only document and element nodes (templates included) have child vectors; every other node gives
// null.
const GumboVector* childrenOf(const GumboNode* node) {
    if (node->type == GUMBO_NODE_DOCUMENT)
        return &node->v.document.children;
    if (isElement(node))
        return &node->v.element.children;
    return nullptr;
}

// Calls `visit` on every element below `scope` in document order until it returns false.
template <typename Visit> void walkElements(GumboNode* scope, Visit&& visit) {
    // Each frame holds a child vector and the index of the next child to visit, so deep pages are
    // walked with heap memory instead of recursion. The scope itself is never visited.
    struct Frame {
        const GumboVector* children;
        unsigned next;
    };
    std::vector<Frame> stack;
    if (const GumboVector* children = childrenOf(scope))
        stack.push_back({children, 0});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next >= top.children->length) {
            stack.pop_back();
            continue;
        }
        // The index is advanced before descending, so coming back to this frame resumes at the
        // next sibling.
        auto* child = static_cast<GumboNode*>(top.children->data[top.next++]);
        if (!isElement(child))
            continue;
        // Returning false ends the whole walk at once, which is how selectFirst stops at its first
        // match.
        if (!visit(child))
            return;
        if (child->v.element.children.length > 0)
            stack.push_back({&child->v.element.children, 0});
    }
}

} // namespace

// Looks the selector up under the lock, parses it outside the lock, then inserts under the lock
// again. Two threads compiling the same new text may both parse it, and the later insert replaces
// the earlier, equal result. Results are shared and const, so callers may keep them after the
// cache is cleared.
std::shared_ptr<const SelectorMatcher::Compiled> SelectorMatcher::compile(const QString& selector) {
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<const Compiled>> cache;
    {
        QMutexLocker lock(&mutex);
        if (auto found = cache.constFind(selector); found != cache.constEnd())
            return found.value();
    }
    // toStdString yields UTF-8, which is what the parser works on.
    auto compiled = std::make_shared<const Compiled>(Parser(selector.toStdString()).run());
    QMutexLocker lock(&mutex);
    // The screens use a few dozen selectors; only a caller feeding arbitrary
    // text (the fuzzer) ever fills the cache, which then starts afresh.
    if (cache.size() >= kCachedSelectors)
        cache.clear();
    cache.insert(selector, compiled);
    return compiled;
}

// Turns a compile error into a logged warning and a null result, so callers treat the selector as
// matching nothing. Failed results are cached too, so the warning repeats on every call.
std::shared_ptr<const SelectorMatcher::Compiled> SelectorMatcher::compiledOrLogged(const QString& selector) {
    auto compiled = compile(selector);
    if (!compiled->error.isEmpty()) {
        qCWarning(lcPlatform).noquote()
            << QStringLiteral("Invalid CSS selector \"%1\": %2; it matches nothing").arg(selector, compiled->error);
        return nullptr;
    }
    return compiled;
}

// Builds a fresh ListMatcher, so nothing is remembered between calls.
bool SelectorMatcher::matches(const Compiled& compiled, const GumboInternalNode* node) {
    return ListMatcher(compiled).matches(node);
}

// A null scope or an invalid selector gives an empty list. Otherwise the matching elements below
// scope are appended in document order, with one ListMatcher and its memos serving the whole walk.
QList<HtmlElement> SelectorMatcher::selectAll(GumboInternalNode* scope, const QString& selector) {
    QList<HtmlElement> result;
    if (scope == nullptr)
        return result;
    const auto compiled = compiledOrLogged(selector);
    if (!compiled)
        return result;
    ListMatcher matcher(*compiled);
    walkElements(scope, [&](GumboNode* node) {
        if (matcher.matches(node))
            result.append(HtmlElement(node));
        return true;
    });
    return result;
}

// Gives a default HtmlElement when nothing matches or the scope is null.
HtmlElement SelectorMatcher::selectFirst(GumboInternalNode* scope, const QString& selector) {
    HtmlElement found;
    if (scope == nullptr)
        return found;
    const auto compiled = compiledOrLogged(selector);
    if (!compiled)
        return found;
    ListMatcher matcher(*compiled);
    walkElements(scope, [&](GumboNode* node) {
        if (!matcher.matches(node))
            return true;
        found = HtmlElement(node);
        return false;
    });
    return found;
}

// Goes through the cache, so a checked selector is already compiled for later queries.
bool isValidSelector(const QString& selector) {
    return SelectorMatcher::compile(selector)->error.isEmpty();
}

// Known tags give gumbo's normalized name, unknown ones the lowercased name as written, and
// non-elements an empty string.
QString htmlTagName(const GumboInternalNode* node) {
    if (!isElement(node))
        return {};
    const GumboElement& element = node->v.element;
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return QString::fromLatin1(gumbo_normalized_tagname(element.tag));
    return QString::fromStdString(unknownTagName(element));
}
