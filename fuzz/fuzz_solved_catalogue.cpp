// The solved-assignment catalogue "SolvedAssignments.json" in the documents folder.
#include "FuzzInput.h"
#include "assignments/SolvedCatalogue.h"

// Any input must parse to Loaded or Invalid, with Invalid exactly when an error text is set; only
// Loaded may carry courses.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const SolvedCatalogue catalogue = parseSolvedCatalogue(fuzzBytes(data, size));
    FUZZ_CHECK(catalogue.state != SolvedCatalogue::State::Missing);
    FUZZ_CHECK((catalogue.state == SolvedCatalogue::State::Invalid) == !catalogue.error.isEmpty());
    if (catalogue.state != SolvedCatalogue::State::Loaded)
        FUZZ_CHECK(catalogue.courses.isEmpty());
    // Each PDF name in the tree is mapped to a local path only to exercise that mapping; the
    // result is discarded.
    for (const SolvedCourse& course : catalogue.courses)
        for (const SolvedYear& year : course.years)
            for (const SolvedSemester& semester : year.semesters)
                for (const SolvedPdf& pdf : semester.pdfs)
                    solvedPdfLocalPath(pdf.name);
    return 0;
}
