#pragma once

#include "Html.h"

#include <QList>
#include <QString>
#include <memory>
#include <string>
#include <vector>

struct GumboInternalNode;

// A CSS selector list compiled once into a form that is cheap to test against
// gumbo nodes. Supported: type and universal selectors, #id, .class, attribute
// presence and =, ~=, ^=, $=, *= (quoted or bare values), compound selectors,
// the descendant and child combinators, and comma-separated lists.
class SelectorMatcher final {
public:
    struct AttributeTest {
        enum class Op { Exists, Equals, Includes, Prefix, Suffix, Contains };
        std::string name; // lower case, as gumbo stores attribute names
        Op op = Op::Exists;
        std::string value; // UTF-8
    };

    struct Compound {
        int tag = -1;           // a GumboTag; -1 for universal
        std::string unknownTag; // lower case, when the type is not one gumbo knows
        std::string id;         // empty: no id test
        std::vector<std::string> classes;
        std::vector<AttributeTest> attributes;
    };

    enum class Combinator { Descendant, Child };

    // compounds[0] is the leftmost; combinators[i] joins compounds[i] and compounds[i + 1].
    struct Complex {
        std::vector<Compound> compounds;
        std::vector<Combinator> combinators;
    };

    struct Compiled {
        std::vector<Complex> alternatives;
        QString error; // non-empty when the selector did not parse
    };

    // Compiled selectors are kept by their text (a bounded number of them), so a
    // selector that screens run over and over is parsed only once. Thread-safe.
    static std::shared_ptr<const Compiled> compile(const QString& selector);

    // Every element below `scope` (not `scope` itself) that matches, in document order.
    // Combinators may look at ancestors outside `scope`, as querySelectorAll does.
    static QList<HtmlElement> selectAll(GumboInternalNode* scope, const QString& selector);
    static HtmlElement selectFirst(GumboInternalNode* scope, const QString& selector);

    static bool matches(const Compiled& compiled, const GumboInternalNode* node);

private:
    static std::shared_ptr<const Compiled> compiledOrLogged(const QString& selector);
};

// The element's tag name in lower case; empty for anything but an element.
QString htmlTagName(const GumboInternalNode* node);
