# Precompiled headers: the Qt, QtTest and standard headers most of our files include, compiled once per kind
# and reused by every target of ours that fits (REUSE_FROM), so each file no longer parses them itself.
#
# Four kinds, each compiled by a donor target that links the Qt modules its headers come from and nothing else:
#   core          Qt Core and the standard library: platform, cloud, every rules library, tools, fuzz targets
#   widgets       core plus Qt Gui and Widgets: the desktop facilities, the UI kit, every screens library, the app
#   test          core plus QtTest (with Qt Network) and cpp-httplib: the GUI-less test support and rules tests
#   test_widgets  widgets plus QtTest (with Qt Network) and cpp-httplib: the screen and app tests
# A rules library never gets the widgets kind: it does not link Widgets, so its files cannot see a widget header.
#
# A precompiled header is only valid with the macros it was made with. The Qt headers themselves test none of
# the QT_<MODULE>_LIB macros that linking a module defines, but QtTest's do (QT_GUI_LIB, QT_WIDGETS_LIB,
# QT_NETWORK_LIB, and the test's build and source folders), so a test kind fits only targets in the same folder
# with exactly the donor's Gui, Widgets and Network; a target that no kind fits compiles without one. GCC
# rejects a header that does not fit (-Winvalid-pch, an error with TAVRIN_WERROR), clang refuses it outright.
# CMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds without them, which shows a file that forgets an include.

set(tavrin_pch_core_headers
    <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QJsonArray> <QJsonDocument>
    <QJsonObject> <QList> <QLoggingCategory> <QObject> <QPointer> <QRegularExpression> <QSet> <QStandardPaths>
    <QString> <QStringList> <QTimer> <QUrl> <QVariant>
    <algorithm> <functional> <memory> <optional> <string> <utility> <vector>)
set(tavrin_pch_widgets_headers
    ${tavrin_pch_core_headers}
    <QAbstractButton> <QApplication> <QColor> <QEvent> <QHBoxLayout> <QImage> <QKeyEvent> <QLabel> <QLineEdit>
    <QLinearGradient> <QMouseEvent> <QPainter> <QPainterPath> <QPixmap> <QScrollBar> <QStackedWidget> <QStyle>
    <QVBoxLayout> <QVariantAnimation> <QWidget>)
# Most network tests serve their answers with cpp-httplib (tests/support/LoopbackServer.h).
set(tavrin_pch_test_headers <QSignalSpy> <QTemporaryDir> <QTest> <httplib.h>)

# tavrin_pch_donor(NAME HEADERS... LINKS...): target tavrin_pch_NAME compiles HEADERS with the compile options
# of a target of ours that links LINKS.
function(tavrin_pch_donor name)
    cmake_parse_arguments(ARG "" "" "HEADERS;LINKS" ${ARGN})
    set(donor tavrin_pch_${name})
    # CMake makes the header of a target with at least one source; the donor's own is empty.
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${donor}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// Compiled for its precompiled header only.\n")
    add_library(${donor} OBJECT ${source})
    set_target_properties(${donor} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${donor} PRIVATE ${ARG_LINKS})
    target_precompile_headers(${donor} PRIVATE ${ARG_HEADERS})
    # clang stamps the files it read into the header, which would make ccache miss on every fresh checkout.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        target_compile_options(${donor} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
    endif()
    tavrin_warnings(${donor})
    tavrin_usage_closure(${donor} uses)
    set_target_properties(${donor} PROPERTIES TAVRIN_PCH_USES "${uses}")
    set_property(GLOBAL APPEND PROPERTY TAVRIN_PCH_DONORS ${donor})
endfunction()

# Sets `out` to what `target` compiles with the usage requirements of: what it links and what those pass on,
# without what a static library links for itself alone ($<LINK_ONLY:…>).
function(tavrin_usage_closure target out)
    get_target_property(queue ${target} LINK_LIBRARIES)
    if(NOT queue)
        set(queue)
    endif()
    set(seen)
    while(queue)
        list(POP_FRONT queue current)
        # Imported targets of pkg_check_modules are known in their own folder only: listed, not followed.
        # Generator expressions and plain library files carry no usage requirements.
        if(current MATCHES "^\\$<" OR NOT (TARGET ${current} OR current MATCHES "::"))
            continue()
        endif()
        if(TARGET ${current})
            get_target_property(aliased ${current} ALIASED_TARGET)
            if(aliased)
                set(current ${aliased})
            endif()
        endif()
        if(current IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${current})
        if(TARGET ${current})
            get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
            if(interface)
                list(APPEND queue ${interface})
            endif()
        endif()
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Whether the header of `donor` fits `target`; see the top of this file.
function(tavrin_pch_fits donor target out)
    get_target_property(donor_uses ${donor} TAVRIN_PCH_USES)
    tavrin_usage_closure(${target} uses)
    set(fits TRUE)
    foreach(item ${donor_uses})
        if(NOT item IN_LIST uses)
            set(fits FALSE)
        endif()
    endforeach()
    if(fits AND Qt6::Test IN_LIST donor_uses)
        get_target_property(donor_dir ${donor} BINARY_DIR)
        get_target_property(dir ${target} BINARY_DIR)
        if(NOT dir STREQUAL donor_dir)
            set(fits FALSE)
        endif()
        foreach(module Qt6::Gui Qt6::Widgets Qt6::Network)
            if(module IN_LIST uses AND NOT module IN_LIST donor_uses)
                set(fits FALSE)
            endif()
        endforeach()
    endif()
    set(${out} ${fits} PARENT_SCOPE)
endfunction()

# With every target known: each target of ours takes the header of the first donor that fits it, the most
# complete first.
function(tavrin_use_precompiled_headers)
    get_property(donors GLOBAL PROPERTY TAVRIN_PCH_DONORS)
    list(REVERSE donors)
    get_property(targets GLOBAL PROPERTY TAVRIN_TARGETS)
    foreach(target ${targets})
        if(target IN_LIST donors)
            continue()
        endif()
        foreach(donor ${donors})
            tavrin_pch_fits(${donor} ${target} fits)
            if(fits)
                target_precompile_headers(${target} REUSE_FROM ${donor})
                break()
            endif()
        endforeach()
        # A target without headers (a test) has every moc included by its own file, so the mocs file AUTOMOC
        # compiles is empty: loading the header would be its whole cost.
        get_target_property(sources ${target} SOURCES)
        list(FILTER sources INCLUDE REGEX "\\.h$")
        if(NOT sources)
            get_target_property(dir ${target} BINARY_DIR)
            set_source_files_properties(${dir}/${target}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${target}
                                        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
    endforeach()
endfunction()

tavrin_pch_donor(core HEADERS ${tavrin_pch_core_headers} LINKS Qt6::Core)
tavrin_pch_donor(widgets HEADERS ${tavrin_pch_widgets_headers} LINKS Qt6::Widgets)
