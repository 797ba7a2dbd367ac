# The command-line test also runs the real program; the single-instance check starts it twice.
if(TEST app/tst_CommandLine)
    target_compile_definitions(app_tst_CommandLine PRIVATE TAVRIN_BINARY="$<TARGET_FILE:tavrin>")
    add_dependencies(app_tst_CommandLine tavrin)
endif()

add_test(NAME app/single-instance COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/app/single-instance $<TARGET_FILE:tavrin>)
set_tests_properties(app/single-instance PROPERTIES TIMEOUT 180)

# These start the whole application on the sample backend (SampleApp in tests/support/AppTestSupport.h).
foreach(name tst_AccessibilityWalk tst_HomeDestinations tst_RealShapes)
    if(TEST app/${name})
        target_compile_definitions(app_${name} PRIVATE TAVRIN_SAMPLE_BACKEND="$<TARGET_FILE:tavrin-sample-backend>")
        add_dependencies(app_${name} tavrin-sample-backend)
    endif()
endforeach()
# The accessibility walk opens every screen.
if(TEST app/tst_AccessibilityWalk)
    set_tests_properties(app/tst_AccessibilityWalk PROPERTIES TIMEOUT 600)
endif()
# Checks the tour's screens too: text cut off, characters drawn as boxes.
if(TEST app/tst_RealShapes)
    target_link_libraries(app_tst_RealShapes PRIVATE tavrin_layoutcheck)
endif()
