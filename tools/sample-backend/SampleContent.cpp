/*
 * Makes up all the stateless content the sample backend serves: HTML pages around a given body,
 * multi-page PDFs, PNG pictures, a fixed tree of study material, the assistant's training text and
 * canned answers. Drawn output is painted with QPainter into a QBuffer over a QByteArray, then
 * copied out as std::string bytes, so binary and text results travel the same way. The repository
 * tree is built once, on the first call, from helpers that give every subject two blocks of units
 * and one subject an extra long block. Every page, document and picture carries a visible note
 * that it is sample content.
 */
#include "SampleContent.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <algorithm>
#include <cctype>

namespace {

// Converts a UTF-8 std::string to QString; every title and paragraph drawn into the PDF passes
// through it.
QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// Copies exactly size() bytes instead of stopping at a NUL, so PNG and PDF data containing zero
// bytes comes through whole.
std::string bytes(const QByteArray& data) {
    return std::string(data.constData(), static_cast<size_t>(data.size()));
}

// Lower-cases byte by byte; casting to unsigned char keeps std::tolower's argument in range for
// bytes above 127, such as those of UTF-8 text.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// A leaf with no children, so a unit ends the browsing chain.
RepoNode unit(const std::string& id, const std::string& title) {
    return {id, title, {}};
}

// Four levels below a programme, so every screen of the browsing chain has something to show.
RepoNode subject(const std::string& code, const std::string& name,
                 const std::string& secondUnit = "Unit 2: Key Ideas") {
    // Unit ids are prefixed with the subject code, so they stay unique across the tree: SCS-011
    // gets SCS-011-u1 to SCS-011-u5. Block ids (block-1, block-2) repeat under every subject and
    // are unique only among siblings.
    return {
        code,
        code + ": " + name,
        {{"block-1",
          "Block 1: Foundations of " + name,
          {unit(code + "-u1", "Unit 1: Introduction to " + name), unit(code + "-u2", secondUnit),
           unit(code + "-u3", "Unit 3: Worked Examples")}},
         {"block-2",
          "Block 2: Practice in " + name,
          {unit(code + "-u4", "Unit 4: Problems and Solutions"), unit(code + "-u5", "Unit 5: Review and Summary")}}}};
}

// A block longer than one page of the repository's lists (20 rows).
RepoNode withPracticeSet(RepoNode subject) {
    RepoNode block{"block-3", "Block 3: Practice Set", {}};
    // Numbering continues after the five units made by subject(): n runs from 6 to 27, which gives
    // 22 units, SCS-011-u6 to SCS-011-u27, so the ids stay unique.
    for (int n = 6; n < 6 + 22; ++n)
        block.children.push_back(
            unit(subject.id + "-u" + std::to_string(n), "Unit " + std::to_string(n) + ": Practice Set"));
    // Appended after the two blocks made by subject(), so it is the third child, which matches its
    // id.
    subject.children.push_back(std::move(block));
    return subject;
}

} // namespace

// Replaces the four characters that can end text or a double-quoted attribute in HTML with
// entities and copies every other byte as it is, so multi-byte UTF-8 passes through unchanged. For
// example, a<b & "c" becomes a&lt;b &amp; &quot;c&quot;.
std::string SampleContent::escapeHtml(const std::string& text) {
    std::string out;
    // The output is never shorter than the input, so reserving the input size saves the first
    // reallocations.
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The title is escaped in both <title>, where " (sample)" is appended, and <h1>. `body` goes in as
// it is, so callers pass markup they have already escaped.
std::string SampleContent::page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + escapeHtml(title) +
           " (sample)</title>\n<style>body{font-family:sans-serif;max-width:52em;margin:2em auto;padding:0 1em}"
           ".sample{background:#fff3cd;border:1px solid #e0c060;padding:.5em 1em;border-radius:6px}"
           "td,th{padding:.3em .8em;border-bottom:1px solid #ddd;text-align:left}</style></head>\n<body>\n"
           "<p class=\"sample\">Sample content served by the Tavrin sample backend. None of it comes from the "
           "university.</p>\n<h1>" +
           escapeHtml(title) + "</h1>\n" + body + "\n</body></html>\n";
}

// Draws `pages` identical A4 pages into memory. Each page holds the title, a sample note numbered
// "page N of pages" and then every paragraph, each block placed below the height the previous one
// really took.
std::string SampleContent::pdf(const std::string& title, const std::vector<std::string>& paragraphs, int pages) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // At 72 dpi one device unit is one point, so the 50-unit margins below are 50 pt and an A4
        // page is about 595 × 842 units.
        writer.setResolution(72);
        writer.setTitle(q(title) + QStringLiteral(" (sample)"));
        writer.setCreator(QStringLiteral("Tavrin sample backend"));
        QPainter painter(&writer);
        // The viewport is the whole page; adjusting it by 50 on each side leaves a text box inset
        // from every edge.
        const QRect area = painter.viewport().adjusted(50, 50, -50, -50);
        QFont heading(QStringLiteral("Sans Serif"), 20, QFont::Bold);
        QFont body(QStringLiteral("Sans Serif"), 11);
        for (int pageNo = 1; pageNo <= pages; ++pageNo) {
            // The writer already starts on a page, so a new one is opened only before pages 2
            // onwards.
            if (pageNo > 1)
                writer.newPage();
            painter.setPen(QColor(0x3f, 0x51, 0xb5));
            painter.setFont(heading);
            QRect used;
            // `used` receives the rectangle the wrapped title really took, so the note starts
            // below it however many lines the title needed.
            painter.drawText(area, Qt::TextWordWrap, q(title), &used);
            painter.setFont(body);
            painter.setPen(QColor(0xb2, 0x6a, 0x00));
            // Keeps the bottom and sides of the page box and moves only its top 12 units below the
            // title; the paragraphs start 18 units below the note in the same way.
            QRect note = area.adjusted(0, used.height() + 12, 0, 0);
            painter.drawText(note, Qt::TextWordWrap,
                             QStringLiteral("SAMPLE DOCUMENT - made up by the Tavrin sample backend, page %1 of %2")
                                 .arg(pageNo)
                                 .arg(pages),
                             &used);
            painter.setPen(Qt::black);
            QRect text = note.adjusted(0, used.height() + 18, 0, 0);
            for (const std::string& paragraph : paragraphs) {
                painter.drawText(text, Qt::TextWordWrap, q(paragraph), &used);
                // Moves the top of the box down by the paragraph's drawn height plus a 10-unit
                // gap, while the bottom stays at the page margin.
                text.adjust(0, used.height() + 10, 0, 0);
            }
        }
    }
    // The writer has been destroyed by this point, so `data` holds the finished PDF.
    return bytes(data);
}

std::string SampleContent::bannerPng() {
    // Draws an 800 × 500 banner: a diagonal gradient, two translucent circles, the name, a tagline
    // and a rounded amber badge, then encodes it as PNG.
    QImage image(800, 500, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 800, 500);
    gradient.setColorAt(0, QColor(0x5c, 0x6b, 0xc0));
    gradient.setColorAt(1, QColor(0x1a, 0x23, 0x7e));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::NoPen);
    // An alpha of 40 out of 255 lets the gradient show through the circles.
    painter.setBrush(QColor(255, 255, 255, 40));
    // Both circles are centred near corners and reach past the image edges (680 + 220 > 800 and 80
    // − 220 < 0), so only part of each shows.
    painter.drawEllipse(QPoint(680, 80), 220, 220);
    painter.drawEllipse(QPoint(90, 470), 160, 160);
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("Sans Serif"), 44, QFont::Bold));
    painter.drawText(QRect(40, 130, 720, 90), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tavrin"));
    painter.setFont(QFont(QStringLiteral("Sans Serif"), 22));
    painter.drawText(QRect(40, 220, 720, 60), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Notices, materials and assignments in one place"));
    painter.setBrush(QColor(0xff, 0xc1, 0x07));
    painter.setPen(Qt::NoPen);
    // A radius of 28, half the 56-pixel height, turns the ends of the badge into semicircles; the
    // label is then centred in the same rectangle.
    painter.drawRoundedRect(QRect(40, 320, 250, 56), 28, 28);
    painter.setPen(QColor(0x1a, 0x23, 0x7e));
    painter.setFont(QFont(QStringLiteral("Sans Serif"), 20, QFont::Bold));
    painter.drawText(QRect(40, 320, 250, 56), Qt::AlignCenter, QStringLiteral("Sample banner"));
    // Ending the painter before save() makes sure all the drawing has reached the image.
    painter.end();
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // The buffer grows `data` as the PNG bytes are written into it.
    image.save(&buffer, "PNG");
    return bytes(data);
}

std::string SampleContent::postPicturePng() {
    // Draws a 640 × 400 landscape: a vertical sky gradient, a sun, hills and a caption, encoded
    // the same way as the banner.
    QImage image(640, 400, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 400);
    sky.setColorAt(0, QColor(0x81, 0xd4, 0xfa));
    sky.setColorAt(1, QColor(0xe1, 0xf5, 0xfe));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xff, 0xd5, 0x4f));
    painter.drawEllipse(QPoint(520, 90), 50, 50);
    // The path starts at the bottom-left, curves to the right edge at y 250 and comes back along
    // the bottom; filling it closes it to the start, so everything under the curve turns green.
    QPainterPath hills;
    hills.moveTo(0, 400);
    hills.cubicTo(160, 220, 320, 360, 640, 250);
    hills.lineTo(640, 400);
    painter.setBrush(QColor(0x66, 0xbb, 0x6a));
    painter.drawPath(hills);
    painter.setPen(QColor(0x1a, 0x23, 0x7e));
    painter.setFont(QFont(QStringLiteral("Sans Serif"), 26, QFont::Bold));
    painter.drawText(QRect(30, 40, 460, 60), Qt::AlignLeft, QStringLiteral("Sample picture"));
    painter.end();
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes(data);
}

namespace {

// The PNG encoding shared by the two ad pictures below; bannerPng and postPicturePng repeat the
// same steps inline.
std::string png(const QImage& image) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes(data);
}

// The amber "SAMPLE AD" tag both ads carry.
void drawSampleTag(QPainter& painter, const QRect& box, int pointSize) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xff, 0xc1, 0x07));
    painter.drawRoundedRect(box, box.height() / 2.0, box.height() / 2.0);
    painter.setPen(QColor(0x1a, 0x23, 0x7e));
    painter.setFont(QFont(QStringLiteral("Sans Serif"), pointSize, QFont::Bold));
    painter.drawText(box, Qt::AlignCenter, QStringLiteral("SAMPLE AD"));
}

} // namespace

std::string SampleContent::adBannerPng() {
    // Layout from left to right: the tag spans x 16 to 186, and both text lines start at x 204 and
    // end 16 px before the right edge (204 + 420 = 624).
    QImage image(640, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 640, 0);
    gradient.setColorAt(0, QColor(0x00, 0x89, 0x7b));
    gradient.setColorAt(1, QColor(0x28, 0x35, 0x93));
    painter.fillRect(image.rect(), gradient);
    // The 48-pixel tag at y 26 sits in the middle of the 100-pixel height (26 + 48 + 26).
    drawSampleTag(painter, QRect(16, 26, 170, 48), 15);
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("Sans Serif"), 19, QFont::Bold));
    painter.drawText(QRect(204, 10, 420, 48), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tavrin study planner"));
    painter.setFont(QFont(QStringLiteral("Sans Serif"), 13));
    painter.drawText(QRect(204, 52, 420, 36), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Made up for the sample backend"));
    painter.end();
    return png(image);
}

std::string SampleContent::adInterstitialPng() {
    // Portrait picture with a gradient from top to bottom. The tag is centred horizontally (140 +
    // 200 + 140 = 480).
    QImage image(480, 640, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, 640);
    gradient.setColorAt(0, QColor(0x3f, 0x51, 0xb5));
    gradient.setColorAt(1, QColor(0x1a, 0x23, 0x7e));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 36));
    painter.drawEllipse(QPoint(400, 110), 170, 170);
    painter.drawEllipse(QPoint(60, 600), 140, 140);
    drawSampleTag(painter, QRect(140, 60, 200, 56), 18);
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("Sans Serif"), 30, QFont::Bold));
    // The text wraps within 420 px so the heading can break over lines, and the box leaves 30 px
    // on each side (30 + 420 + 30 = 480).
    painter.drawText(QRect(30, 200, 420, 160), Qt::AlignCenter | Qt::TextWordWrap,
                     QStringLiteral("Revision week with Tavrin"));
    painter.setFont(QFont(QStringLiteral("Sans Serif"), 16));
    painter.drawText(QRect(40, 380, 400, 120), Qt::AlignCenter | Qt::TextWordWrap,
                     QStringLiteral("A made-up advertisement from the sample backend. Nothing is sold here."));
    painter.end();
    return png(image);
}

const std::vector<RepoNode>& SampleContent::repository() {
    // A function-local static, built on the first call and returned by reference, so every caller
    // shares one tree. Semester and block ids repeat across parents, so a node is named by the
    // chain of ids from its programme down. Only SCS-011 gets the 22-unit practice block and a
    // second-unit title in another script, which covers both a list longer than a page and
    // non-Latin text.
    static const std::vector<RepoNode> programmes = {
        {"bca",
         "Bachelor of Computer Applications (sample)",
         {{"semester-1",
           "Semester 1",
           {withPracticeSet(subject("SCS-011", "Computer Basics", "इकाई 2 संख्या पद्धतियाँ")),
            subject("SCS-012", "Mathematics for Computing")}},
          {"semester-2", "Semester 2", {subject("SCS-021", "Programming in C"), subject("SCS-022", "Digital Logic")}}}},
        {"mca",
         "Master of Computer Applications (sample)",
         {{"semester-1", "Semester 1", {subject("SCS-101", "Data Structures"), subject("SCS-102", "Networks")}}}},
        {"ba",
         "Bachelor of Arts (sample)",
         {{"semester-1", "Semester 1", {subject("SHS-001", "History of Ideas"), subject("SEG-001", "English Prose")}},
          {"semester-2", "Semester 2", {subject("SHS-002", "World Geography")}}}},
    };
    return programmes;
}

// Fixed priming text with one sentence a line: the assistant's role and tone, then a few facts.
std::string SampleContent::trainingText() {
    return "You are the Tavrin study assistant for DARNU students. This is the sample training text of the Tavrin "
           "sample backend.\n"
           "Answer questions about assignments, projects, study material, examinations and admissions briefly and "
           "kindly.\n"
           "Assignments are submitted at the student's study centre before the announced last date.\n"
           "Term-end examination date sheets and admit cards are published on the university's web site.\n";
}

// A priming call returns the greeting without reading the question. Otherwise the first test that
// matches, in a fixed order, picks a canned answer, and every answer ends with the same sample
// note.
std::string SampleContent::assistantAnswer(const std::string& question, bool priming) {
    const std::string note = "\n\n(This is a sample answer from the Tavrin sample backend, not from a real model.)";
    if (priming)
        return "Hello! I am the sample study assistant. Ask me about assignments, projects, study material or "
               "examinations." +
               note;
    // Lower-casing makes the keyword tests case-insensitive: "Exam Tips" matches "exam".
    const std::string text = lower(question);
    // Plain substring tests, so a keyword also matches inside longer text: "assignments" matches
    // "assignment".
    auto mentions = [&text](const char* word) { return text.find(word) != std::string::npos; };
    // Asked with passages of the student's own units: answered from them and citing them, as a model is asked to.
    if (mentions("passages of my study units") && mentions("\n[1] "))
        return "Your unit explains this in its own words [1]" +
               std::string(mentions("\n[2] ") ? ", and again [2]" : "") +
               ". Open a source under this answer to read the page." + note;
    // The order settles overlaps: a question naming both an assignment and an exam gets the
    // assignment answer, because that test runs first.
    if (mentions("assignment"))
        return "For an assignment: read the question twice, note the marks for each part, answer in your own "
               "words with short headings, and give an example for every definition. Attach the front page and "
               "submit before the last date." +
               note;
    if (mentions("project"))
        return "A good project report has a title page, a certificate, an abstract, an introduction with the aim, "
               "the method, the results with tables or figures, a conclusion and references. Agree on the topic "
               "with your guide first." +
               note;
    if (mentions("exam") || mentions("tee"))
        return "To prepare for the term-end examination: check the date sheet, download your admit card a week "
               "before, revise the unit summaries of each block and solve two previous-year papers under time." +
               note;
    if (mentions("material") || mentions("book") || mentions("pdf"))
        return "Open Books & Syllabus on the home screen, choose your programme and semester, and download the "
               "units you need. Downloaded PDFs appear under Downloads." +
               note;
    // Fallback for a question that has none of the keywords, an empty one included.
    return "Good question! Break the topic into small parts, read the unit introduction and summary first, then "
           "make short notes with one example each. Tell me the course code and I can suggest what to revise." +
           note;
}
