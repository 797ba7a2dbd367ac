// HTML parsing with the selector matcher. Input: a selector on the first line,
// the page after it; both come from the fuzzer.
#include "FuzzInput.h"
#include "platform/Html.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto [selectorBytes, page] = splitFirstLine(fuzzBytes(data, size));
    const QString selector = QString::fromUtf8(selectorBytes);
    const HtmlDocument document = HtmlDocument::parse(page);
    FUZZ_CHECK(document.root().tagName() == QLatin1String("html"));

    const QList<HtmlElement> all = document.select(selector);
    const HtmlElement first = document.selectFirst(selector);
    FUZZ_CHECK(all.isEmpty() == first.isNull());
    if (!all.isEmpty())
        FUZZ_CHECK(all.first().tagName() == first.tagName() && all.first().text() == first.text());
    for (const HtmlElement& element : all) {
        FUZZ_CHECK(!element.tagName().isEmpty());
        element.text();
        element.attribute(QStringLiteral("href"));
        // Matches among an element's descendants are a part of the document's matches.
        FUZZ_CHECK(element.select(selector).size() <= all.size());
    }
    return 0;
}
