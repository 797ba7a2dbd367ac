# Precompiled headers: the Qt, QtTest and standard headers most of our files include, compiled once per kind
# and reused by every target of ours that fits (REUSE_FROM), so each file no longer parses them itself.
#
# Four kinds, each compiled by a donor target that links the Qt modules its headers come from and nothing else:
#   core          Qt Core and the standard library: platform, cloud, every rules library, tools, fuzz targets
#   widgets       core plus Qt Gui and Widgets: the desktop facilities, the UI kit, every screens library, the app
#   test          core plus QtTest (with Qt Network): the GUI-less test support and rules tests
#   test_widgets  widgets plus QtTest (with Qt Network): the screen and app tests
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
set(tavrin_pch_test_headers <QSignalSpy> <QTemporaryDir> <QTest>)

# tavrin_pch_donor(NAME HEADERS... LINKS...): target tavrin_pch_NAME compiles HEADERS with the compile options
# of a target of ours that links LINKS.
function(tavrin_pch_donor name)
    cmake_parse_arguments(ARG "" "" "HEADERS;LINKS" ${ARGN})
    set(donor tavrin_pch_${name})
    # CMake makes the header of a target with at least one source; the donor's own is empty.
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${donor}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// Compiled for its precompiled header only.\n")
    add_library(${donor} OBJECT ${source})
    target_link_libraries(${donor} PRIVATE ${ARG_LINKS})
    target_precompile_headers(${donor} PRIVATE ${ARG_HEADERS})
    # clang stamps the files it read into the header, which would make ccache miss on every fresh checkout.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        target_compile_options(${donor} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
    endif()
    tavrin_warnings(${donor})
    tavrin_qt_modules_used(${donor} modules)
    set_target_properties(${donor} PROPERTIES TAVRIN_PCH_MODULES "${modules}")
    set_property(GLOBAL APPEND PROPERTY TAVRIN_PCH_DONORS ${donor})
endfunction()

# Sets `out` to the Qt modules (Core, Gui, …) whose macros and headers `target` compiles with: what it links
# and what those pass on, without what a static library links for itself alone ($<LINK_ONLY:…>).
function(tavrin_qt_modules_used target out)
    get_target_property(queue ${target} LINK_LIBRARIES)
    if(NOT queue)
        set(queue)
    endif()
    set(seen)
    set(modules)
    while(queue)
        list(POP_FRONT queue current)
        if(current MATCHES "^\\$<" OR current IN_LIST seen OR NOT TARGET ${current})
            continue()
        endif()
        list(APPEND seen ${current})
        get_target_property(aliased ${current} ALIASED_TARGET)
        if(aliased)
            set(current ${aliased})
        endif()
        if(current MATCHES "^Qt6::([A-Za-z]+)$")
            list(APPEND modules ${CMAKE_MATCH_1})
        endif()
        get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
        if(interface)
            list(APPEND queue ${interface})
        endif()
    endwhile()
    list(REMOVE_DUPLICATES modules)
    set(${out} ${modules} PARENT_SCOPE)
endfunction()

# Whether the header of `donor` fits `target`; see the top of this file.
function(tavrin_pch_fits donor target out)
    get_target_property(donor_modules ${donor} TAVRIN_PCH_MODULES)
    tavrin_qt_modules_used(${target} modules)
    set(fits TRUE)
    foreach(module ${donor_modules})
        if(NOT module IN_LIST modules)
            set(fits FALSE)
        endif()
    endforeach()
    if(fits AND Test IN_LIST donor_modules)
        get_target_property(donor_dir ${donor} BINARY_DIR)
        get_target_property(dir ${target} BINARY_DIR)
        if(NOT dir STREQUAL donor_dir)
            set(fits FALSE)
        endif()
        foreach(module Gui Widgets Network)
            if(module IN_LIST modules AND NOT module IN_LIST donor_modules)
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
    endforeach()
endfunction()

tavrin_pch_donor(core HEADERS ${tavrin_pch_core_headers} LINKS Qt6::Core)
tavrin_pch_donor(widgets HEADERS ${tavrin_pch_widgets_headers} LINKS Qt6::Widgets)
