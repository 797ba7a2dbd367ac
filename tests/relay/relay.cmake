# The relay (functions/) in the Functions emulator beside the Auth and Firestore emulators, with loopback
# stand-ins of Gemini and Telegram behind it. One fixture starts them for every test that needs the relay.

# The relay's TypeScript, compiled into functions/lib, which the emulator loads. scripts/install-deps installs its
# packages and compiles it first; a build without them says so and leaves the relay tests to fail at their start.
file(GLOB tavrin_relay_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/functions/src/*.ts)
add_custom_command(OUTPUT ${PROJECT_SOURCE_DIR}/functions/lib/index.js
                   COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/relay/compile-functions
                   DEPENDS ${tavrin_relay_sources} ${PROJECT_SOURCE_DIR}/functions/tsconfig.json
                           ${PROJECT_SOURCE_DIR}/functions/package-lock.json
                   COMMENT "Compiling the relay's TypeScript")
add_custom_target(relay_functions ALL DEPENDS ${PROJECT_SOURCE_DIR}/functions/lib/index.js)

set(tavrin_relay_state ${CMAKE_CURRENT_BINARY_DIR}/relay-emulators)

add_test(NAME relay/emulators-start
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/relay/relay-emulators start ${tavrin_relay_state})
set_tests_properties(relay/emulators-start PROPERTIES FIXTURES_SETUP relay_emulators TIMEOUT 600)

add_test(NAME relay/emulators-stop
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/relay/relay-emulators stop ${tavrin_relay_state})
set_tests_properties(relay/emulators-stop PROPERTIES FIXTURES_CLEANUP relay_emulators)

add_test(NAME relay/functions COMMAND node --test ${CMAKE_CURRENT_SOURCE_DIR}/relay/relay.test.js)
# The model relay's path rule, on the built code alone.
add_test(NAME relay/model-path COMMAND node --test ${CMAKE_CURRENT_SOURCE_DIR}/relay/model-path.test.js)
set(tavrin_relay_tests relay/functions)
foreach(test cloud/tst_RelayEmulator assistant/tst_ModelRelay)
    if(TEST ${test})
        list(APPEND tavrin_relay_tests ${test})
    endif()
endforeach()
set_tests_properties(${tavrin_relay_tests} PROPERTIES FIXTURES_REQUIRED relay_emulators TIMEOUT 300)
foreach(test ${tavrin_relay_tests})
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "TAVRIN_RELAY_STATE=${tavrin_relay_state}")
endforeach()
