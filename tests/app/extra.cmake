# The command-line test also runs the real program; the single-instance check starts it twice.
if(TEST app/tst_CommandLine)
    target_compile_definitions(app_tst_CommandLine PRIVATE TAVRIN_BINARY="$<TARGET_FILE:tavrin>")
    add_dependencies(app_tst_CommandLine tavrin)
endif()

add_test(NAME app/single-instance COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/app/single-instance $<TARGET_FILE:tavrin>)
set_tests_properties(app/single-instance PROPERTIES TIMEOUT 180)

# The accessibility walk opens every screen against the sample backend.
if(TEST app/tst_AccessibilityWalk)
    target_compile_definitions(app_tst_AccessibilityWalk PRIVATE
        TAVRIN_SAMPLE_BACKEND="$<TARGET_FILE:tavrin-sample-backend>")
    add_dependencies(app_tst_AccessibilityWalk tavrin-sample-backend)
    set_tests_properties(app/tst_AccessibilityWalk PROPERTIES TIMEOUT 600)
endif()

# The chat key test starts the app on the sample backend.
if(TEST app/tst_ChatKey)
    target_compile_definitions(app_tst_ChatKey PRIVATE TAVRIN_SAMPLE_BACKEND="$<TARGET_FILE:tavrin-sample-backend>")
    add_dependencies(app_tst_ChatKey tavrin-sample-backend)
endif()

# Who may write the feed, through the real window: the sample backend signs in against the official Auth
# emulator and the feed lives in the official Firestore emulator (the fixture of tests/updates/extra.cmake).
# It empties them, as the rules test does, so the two never run at once.
if(TEST app/tst_AdministratorClaim)
    target_compile_definitions(app_tst_AdministratorClaim PRIVATE
        TAVRIN_SAMPLE_BACKEND="$<TARGET_FILE:tavrin-sample-backend>")
    add_dependencies(app_tst_AdministratorClaim tavrin-sample-backend)
    set_tests_properties(app/tst_AdministratorClaim PROPERTIES FIXTURES_REQUIRED rules_emulators
                         RESOURCE_LOCK rules_emulators)
    set_property(TEST app/tst_AdministratorClaim APPEND PROPERTY ENVIRONMENT
                 "TAVRIN_RULES_EMULATOR_STATE=${tavrin_rules_emulator_state}"
                 "TAVRIN_MAKE_ADMIN=${PROJECT_SOURCE_DIR}/scripts/make-admin")
endif()
