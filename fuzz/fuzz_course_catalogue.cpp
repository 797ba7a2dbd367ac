// The book and course catalogue "Books-Courses.json" from the code-hosting folder.
#include "FuzzInput.h"
#include "materials/CourseCatalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QString error;
    const auto catalogue = parseCourseCatalogue(fuzzBytes(data, size), &error);
    FUZZ_CHECK(catalogue.has_value() == error.isEmpty());
    if (catalogue) {
        catalogue->showsEmptyPicture();
        for (const QString& type : catalogue->types())
            catalogue->coursesOf(type);
    }
    return 0;
}
