#pragma once

#include <string>
#include <vector>

// A node of the sample material repository: programme, semester, subject, block or unit.
struct RepoNode {
    std::string id;
    std::string title;
    std::vector<RepoNode> children;
};

// Everything the sample backend serves that is not state: pages, documents and pictures,
// all made up here and plainly marked as sample content.
struct SampleContent final {
    static std::string escapeHtml(const std::string& text);

    // A small page with the sample banner line above `body`.
    static std::string page(const std::string& title, const std::string& body);

    // A few A4 pages of real text, drawn with QPdfWriter.
    static std::string pdf(const std::string& title, const std::vector<std::string>& paragraphs, int pages = 2);
    // PNG pictures drawn with QPainter.
    static std::string bannerPng();
    static std::string postPicturePng();
    // The sample house ads: a 320 × 50 banner drawn at twice that for sharp HiDPI screens, and a
    // portrait interstitial. Both say "Sample ad" in large letters.
    static std::string adBannerPng();
    static std::string adInterstitialPng();

    // The programmes of the repository; a programme's page is "/programme/<id>".
    static const std::vector<RepoNode>& repository();

    // The text the assistant is primed with.
    static std::string trainingText();

    // A short canned study answer to the student's last message.
    static std::string assistantAnswer(const std::string& question, bool priming);
};
