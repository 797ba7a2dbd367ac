# How Tavrin's own targets are declared.

# Warnings apply to our own targets only. Every target of ours calls this, so it also lists them (for the
# precompiled headers, cmake/PrecompiledHeaders.cmake).
function(tavrin_warnings target)
    set_property(GLOBAL APPEND PROPERTY TAVRIN_TARGETS ${target})
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wno-missing-field-initializers)
    if(TAVRIN_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# A static library of ours: public include root at src/, DEPS passed on to
# whoever links it, PRIVATE_DEPS kept to itself.
function(tavrin_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    tavrin_warnings(${name})
    set_property(GLOBAL APPEND PROPERTY TAVRIN_LIBRARIES ${name})
endfunction()

# Fails the configure when `target` links, directly or through anything it
# links, one of the Qt modules named after it (e.g. Widgets Gui).
function(tavrin_forbid_qt target)
    foreach(module ${ARGN})
        set_property(GLOBAL APPEND PROPERTY TAVRIN_FORBIDDEN_LINKS "${target}|${module}")
    endforeach()
endfunction()

# A subsystem folder: the files named in RULES (parsers, formats, stores,
# naming, clients of outside services) form tavrin_<name>_rules, which must not
# link Qt Widgets; every other .cpp/.h of the folder forms tavrin_<name>_screens,
# built on the rules.
function(tavrin_subsystem name)
    cmake_parse_arguments(ARG "" "" "RULES;RULES_DEPS;RULES_PRIVATE_DEPS;SCREENS_DEPS" ${ARGN})
    list(TRANSFORM ARG_RULES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    file(GLOB screens CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    list(REMOVE_ITEM screens ${ARG_RULES})
    tavrin_library(tavrin_${name}_rules SOURCES ${ARG_RULES} DEPS ${ARG_RULES_DEPS} PRIVATE_DEPS ${ARG_RULES_PRIVATE_DEPS})
    tavrin_forbid_qt(tavrin_${name}_rules Widgets)
    tavrin_library(tavrin_${name}_screens SOURCES ${screens} DEPS tavrin_${name}_rules ${ARG_SCREENS_DEPS})
endfunction()
