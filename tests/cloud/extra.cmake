# The sign-in tests run against the official Firebase Auth emulator. A fixture
# starts it (installing firebase-tools with npm on first use) and stops it after.
# Where node, npm or the emulator are unavailable the start step says so and
# succeeds, and tst_AuthEmulator skips.
set(tavrin_auth_emulator_state ${CMAKE_CURRENT_BINARY_DIR}/auth-emulator)

add_test(NAME cloud/auth-emulator-start
         COMMAND ${PROJECT_SOURCE_DIR}/scripts/firebase-emulator start ${tavrin_auth_emulator_state} --soft)
# The first run on a machine includes the npm install of firebase-tools.
set_tests_properties(cloud/auth-emulator-start PROPERTIES FIXTURES_SETUP auth_emulator TIMEOUT 1800)

add_test(NAME cloud/auth-emulator-stop
         COMMAND ${PROJECT_SOURCE_DIR}/scripts/firebase-emulator stop ${tavrin_auth_emulator_state})
set_tests_properties(cloud/auth-emulator-stop PROPERTIES FIXTURES_CLEANUP auth_emulator)

if(TEST cloud/tst_AuthEmulator)
    set_tests_properties(cloud/tst_AuthEmulator PROPERTIES FIXTURES_REQUIRED auth_emulator)
    set_property(TEST cloud/tst_AuthEmulator APPEND PROPERTY ENVIRONMENT
                 "TAVRIN_AUTH_EMULATOR_STATE=${tavrin_auth_emulator_state}")
endif()
