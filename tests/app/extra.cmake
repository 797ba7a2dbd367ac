# The shell's tests run the real program (TAVRIN_BINARY: the command line, the notice check) or start the
# whole app on the sample backend (TAVRIN_SAMPLE_BACKEND), as a student meets it; the PDF helper
# (TAVRIN_PDFTEXT) lives beside the program, not beside the tests.
file(GLOB app_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/app/tst_*.cpp)
foreach(source ${app_test_sources})
    get_filename_component(name ${source} NAME_WE)
    target_compile_definitions(app_${name} PRIVATE TAVRIN_BINARY="$<TARGET_FILE:tavrin>"
                                                   TAVRIN_SAMPLE_BACKEND="$<TARGET_FILE:tavrin-sample-backend>"
                                                   TAVRIN_PDFTEXT="$<TARGET_FILE:tavrin-pdftext>")
    add_dependencies(app_${name} tavrin tavrin-sample-backend tavrin-pdftext)
endforeach()

add_test(NAME app/single-instance COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/app/single-instance $<TARGET_FILE:tavrin>)
set_tests_properties(app/single-instance PROPERTIES TIMEOUT 180)

# The accessibility walk opens every screen, in both layouts.
set_tests_properties(app/tst_AccessibilityWalk PROPERTIES TIMEOUT 600)

# Who may write the feed, through the real window: the sample backend signs in against the official Auth
# emulator and the feed lives in the official Firestore emulator (the fixture of tests/updates/extra.cmake).
# It empties them, as the rules test does, so the two never run at once.
set_tests_properties(app/tst_AdministratorClaim PROPERTIES FIXTURES_REQUIRED rules_emulators
                     RESOURCE_LOCK rules_emulators)
set_property(TEST app/tst_AdministratorClaim APPEND PROPERTY ENVIRONMENT
             "TAVRIN_RULES_EMULATOR_STATE=${tavrin_rules_emulator_state}"
             "TAVRIN_MAKE_ADMIN=${PROJECT_SOURCE_DIR}/scripts/make-admin")

# The failure tests stop and start the sample backend under a running window; the window's manners are
# checked against it too.
set_tests_properties(app/tst_BackendFailures app/tst_WindowManners PROPERTIES TIMEOUT 600)

# Checks the tour's screens too: text cut off, characters drawn as boxes.
target_link_libraries(app_tst_RealShapes PRIVATE tavrin_layoutcheck)

# Every hostile address through four screens of the real window, a window a row.
if(TEST app/tst_OutsideAddresses)
    set_tests_properties(app/tst_OutsideAddresses PROPERTIES TIMEOUT 600)
endif()
