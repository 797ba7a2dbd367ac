# The Firestore rules are judged by the official Cloud Firestore emulator, with accounts of the official Auth
# emulator (scripts/firebase-emulator, which scripts/install-deps installs). A fixture starts both and stops them
# after; when they cannot start, the start step and the rules test fail.
set(tavrin_rules_emulator_state ${CMAKE_CURRENT_BINARY_DIR}/rules-emulators)

add_test(NAME updates/rules-emulators-start
         COMMAND ${PROJECT_SOURCE_DIR}/scripts/firebase-emulator start ${tavrin_rules_emulator_state}
                 --only auth,firestore)
set_tests_properties(updates/rules-emulators-start PROPERTIES FIXTURES_SETUP rules_emulators TIMEOUT 600)

add_test(NAME updates/rules-emulators-stop
         COMMAND ${PROJECT_SOURCE_DIR}/scripts/firebase-emulator stop ${tavrin_rules_emulator_state})
set_tests_properties(updates/rules-emulators-stop PROPERTIES FIXTURES_CLEANUP rules_emulators)

if(TEST updates/tst_UpdatesRules)
    set_tests_properties(updates/tst_UpdatesRules PROPERTIES FIXTURES_REQUIRED rules_emulators
                         RESOURCE_LOCK rules_emulators)
    set_property(TEST updates/tst_UpdatesRules APPEND PROPERTY ENVIRONMENT
                 "TAVRIN_RULES_EMULATOR_STATE=${tavrin_rules_emulator_state}"
                 "TAVRIN_MAKE_ADMIN=${PROJECT_SOURCE_DIR}/scripts/make-admin")
endif()
