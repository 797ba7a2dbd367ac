/*
 * Holds the questions and answers of the FAQ screen as one constant list, in the order they are
 * shown. The list is a function-local static, so it is built on the first call to faqs(), only
 * once even if several threads call at the same time, and every later call returns that same
 * object. Several answers name home options and their sections by their shown labels. Renaming an
 * option in homeSections(), or moving it to another section, leaves the matching answer out of
 * date until its text is edited too.
 */
#include "app/FAQ.h"

// Returns a const reference, so callers read the shared list without copying it. The reference
// stays valid for the rest of the program because the static lives until exit.
const QList<FAQ>& faqs() {
    // Each brace pair initializes a FAQ aggregate, question first and answer second. The order
    // here is the order of the cards: FAQScreen numbers them from 1, so the first entry becomes
    // faqCard1.
    static const QList<FAQ> list = {
        {QStringLiteral("What is Tavrin?"),
         QStringLiteral("Tavrin is an unofficial app that provides free content and assistance to DARNU students for "
                        "their studies and exam preparation.")},
        {QStringLiteral("Is Tavrin free to use?"),
         QStringLiteral("Yes, Tavrin is completely free to use. We offer all our features at no cost to support DARNU "
                        "students in their academic journey.")},
        {QStringLiteral("What features does Tavrin offer?"),
         QStringLiteral("Tavrin offers various features including DARNU Alerts, RC Information, Books & Syllabus, "
                        "Material Status, Previous Year Papers, Date Sheet, TEE Admit Card, Results, Exam Form, "
                        "Admission, Grade Card, Student Status, Assignment Status, Project Status, Practical Status, "
                        "and more.")},
        {QStringLiteral("How can I access DARNU alerts?"),
         QStringLiteral(
             "You can access DARNU alerts by tapping on the 'DARNU Alerts' option in the Information section "
             "of the app.")},
        {QStringLiteral("Where can I find information about DARNU Regional Centers?"),
         QStringLiteral("Information about DARNU Regional Centers can be found under the 'All RCs Information' option "
                        "in the Information section.")},
        {QStringLiteral("How do I check my assignment status?"),
         QStringLiteral("You can check your assignment status by tapping on the 'Assignment Status' option in the "
                        "Practical & Projects section.")},
        {QStringLiteral("Where can I find previous year question papers?"),
         QStringLiteral("Previous year question papers can be accessed by tapping on the 'Previous Year Papers' option "
                        "in the Academic section.")},
        {QStringLiteral("How do I download my TEE Admit Card?"),
         QStringLiteral("You can download your TEE Admit Card by tapping on the 'TEE Admit Card' option in the "
                        "Administrative section.")},
        {QStringLiteral("Where can I find the exam date sheet?"),
         QStringLiteral("The exam date sheet can be accessed by tapping on the 'Date Sheet' option in the "
                        "Administrative section.")},
        {QStringLiteral("How do I check my DARNU results?"),
         QStringLiteral("You can check your DARNU results by tapping on the 'Results' option in the Administrative "
                        "section.")},
        {QStringLiteral("Where can I find information about DARNU admissions?"),
         QStringLiteral("Information about DARNU admissions can be found by tapping on the 'Admission' option in the "
                        "Administrative section.")},
        {QStringLiteral("How do I access my DARNU grade card?"),
         QStringLiteral("You can access your DARNU grade card by tapping on the 'Grade Card' option in the "
                        "Administrative section.")},
        {QStringLiteral("Where can I find the front page format for assignments?"),
         QStringLiteral("The front page format for assignments can be accessed by tapping on the 'Front page' option "
                        "in the Practical & Projects section.")},
        {QStringLiteral("Is Tavrin affiliated with DARNU?"),
         QStringLiteral("No, Tavrin is an unofficial app created to help DARNU learners. We are not affiliated with or "
                        "endorsed by DARNU.")},
        {QStringLiteral("How often are DARNU alerts updated?"),
         QStringLiteral("We strive to update DARNU alerts as soon as new information is available from official DARNU "
                        "sources.")},
        {QStringLiteral("Can I submit my assignments through this app?"),
         QStringLiteral("No, this app does not support assignment submission. It only provides information about "
                        "assignment status. You need to submit your assignments through official DARNU channels.")},
        {QStringLiteral("How can I get help with my DARNU assignments?"),
         QStringLiteral("While we don't provide direct assignment help, you can find useful resources like previous "
                        "year papers and syllabus information in the app to assist with your assignments.")},
        {QStringLiteral("Does this app provide study materials?"),
         QStringLiteral("Yes, you can access books and syllabus information by tapping on the 'Books & Syllabus' "
                        "option in the Academic section.")},
    };
    // Adding, removing or reordering an entry shifts the object name of every card after it,
    // because the names come from positions in this list.
    return list;
}
