# The sign-in tests run against the official Firebase Auth emulator, which
# scripts/install-deps installs. A fixture starts it and stops it after; when it
# cannot start, the start step and the sign-in tests fail.
set(tavrin_auth_emulator_state ${CMAKE_CURRENT_BINARY_DIR}/auth-emulator)

add_test(NAME cloud/auth-emulator-start
         COMMAND ${PROJECT_SOURCE_DIR}/scripts/firebase-emulator start ${tavrin_auth_emulator_state})
set_tests_properties(cloud/auth-emulator-start PROPERTIES FIXTURES_SETUP auth_emulator TIMEOUT 600)

add_test(NAME cloud/auth-emulator-stop
         COMMAND ${PROJECT_SOURCE_DIR}/scripts/firebase-emulator stop ${tavrin_auth_emulator_state})
set_tests_properties(cloud/auth-emulator-stop PROPERTIES FIXTURES_CLEANUP auth_emulator)

if(TEST cloud/tst_AuthEmulator)
    set_tests_properties(cloud/tst_AuthEmulator PROPERTIES FIXTURES_REQUIRED auth_emulator)
    set_property(TEST cloud/tst_AuthEmulator APPEND PROPERTY ENVIRONMENT
                 "TAVRIN_AUTH_EMULATOR_STATE=${tavrin_auth_emulator_state}")
endif()
