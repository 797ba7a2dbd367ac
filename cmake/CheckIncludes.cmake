# A lower layer never includes a higher one: every `#include "..."` in our
# libraries' sources must name a header of the same library or of a library it
# builds on (links, directly or not). Catches, e.g., platform including cloud or
# a subsystem, a subsystem including app/ or a subsystem it does not build on,
# and a rules file including a screens file.
#   cmake -DMAP=<build>/layer-map.cmake -DROOT=<source>/src -P CheckIncludes.cmake
cmake_minimum_required(VERSION 3.25)
include(${MAP})

foreach(library ${libraries})
    foreach(source ${${library}_sources})
        if(source MATCHES "\\.h$")
            set(owner_of_${source} ${library})
        endif()
    endforeach()
endforeach()

set(violations)
foreach(library ${libraries})
    foreach(source ${${library}_sources})
        if(NOT source MATCHES "\\.(cpp|h)$")
            continue()
        endif()
        cmake_path(GET source PARENT_PATH folder)
        file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
        foreach(line ${includes})
            string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" name "${line}")
            # Beside the including file first, as the compiler looks, then from src/.
            set(header ${folder}/${name})
            cmake_path(NORMAL_PATH header)
            if(NOT EXISTS ${header})
                set(header ${ROOT}/${name})
                cmake_path(NORMAL_PATH header)
            endif()
            set(owner ${owner_of_${header}})
            # Generated files (moc) and headers outside our libraries are not layers.
            if(NOT owner OR owner STREQUAL library OR owner IN_LIST ${library}_builds_on)
                continue()
            endif()
            file(RELATIVE_PATH shown ${ROOT} ${source})
            list(APPEND violations "src/${shown} (${library}) includes \"${name}\" of ${owner}, which it does not build on")
        endforeach()
    endforeach()
endforeach()

if(violations)
    list(JOIN violations "\n  " text)
    message(FATAL_ERROR "Includes against the layering:\n  ${text}")
endif()
list(LENGTH libraries count)
message(STATUS "Includes follow the layering in all ${count} libraries")
