# Precompiled headers (cmake/pch/). A library with at least
# BVX_PCH_MIN_SOURCES .cpp files precompiles common.h with its own flags, so
# nothing depends on its flags matching another target's. The test programs
# share one precompiled tests.h: their flags are alike, and bvx_pch_tests
# carries only the definitions every one of them has (gcc refuses a
# precompiled header made with a macro the user lacks; -Winvalid-pch, which
# CMake adds, says so).

# GLib headers use "signals" as a name, which Qt's keywords make a macro: a
# file that includes them compiles without the precompiled header, so that
# it keeps its own order of includes.
function(bvx_pch_skip_glib)
    foreach(source IN LISTS ARGN)
        if(source MATCHES "\\.cpp$")
            file(STRINGS "${source}" glib REGEX "^#include <(gio|glib|gobject|atspi)")
            if(glib)
                set_source_files_properties("${source}" PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
            endif()
        endif()
    endforeach()
endfunction()

set(BVX_PCH_MIN_SOURCES 8 CACHE STRING "Fewest .cpp files for a library to get a precompiled header")
# The headers are included as <pch/...> from an include folder rather than by
# their absolute path, so that the generated wrappers and the precompiled
# headers are the same in every checkout and the compiler cache shares them.
set(BVX_PCH_INCLUDE_DIR "${CMAKE_CURRENT_LIST_DIR}")
if(BVX_PCH AND BVX_PCH_TESTS AND BVX_BUILD_TESTS)
    set(host_source "${PROJECT_BINARY_DIR}/bvx_pch_tests.cpp")
    if(NOT EXISTS "${host_source}")
        file(WRITE "${host_source}" "// Holds the precompiled header of the test programs.\n")
    endif()
    add_library(bvx_pch_tests OBJECT "${host_source}")
    target_link_libraries(bvx_pch_tests PRIVATE Qt6::Widgets GTest::gtest)
    set_target_properties(bvx_pch_tests PROPERTIES AUTOMOC OFF)
    target_precompile_headers(bvx_pch_tests PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:<pch/tests.h$<ANGLE-R>>")
    target_include_directories(bvx_pch_tests PRIVATE "${BVX_PCH_INCLUDE_DIR}")
endif()

# bvx_library(<folder> [SHARED] [SOURCES ...] [DEPENDS ...] [PRIVATE_LIBS ...])
# Makes target bvx_<folder with "/" replaced by "_">. Without SOURCES every
# .cpp/.h of the calling folder is taken.
function(bvx_library folder)
    cmake_parse_arguments(A "SHARED" "NAME" "SOURCES;DEPENDS;PRIVATE_LIBS" ${ARGN})
    string(REPLACE "/" "_" name "bvx_${folder}")
    if(A_NAME)
        set(name ${A_NAME})
    endif()
    if(NOT A_SOURCES)
        file(GLOB A_SOURCES CONFIGURE_DEPENDS
             "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    endif()
    if(A_SHARED)
        add_library(${name} SHARED ${A_SOURCES})
    else()
        add_library(${name} STATIC ${A_SOURCES})
    endif()
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${A_DEPENDS} PRIVATE ${A_PRIVATE_LIBS})
    list(FILTER A_SOURCES INCLUDE REGEX "\\.cpp$")
    list(LENGTH A_SOURCES cpp_count)
    if(BVX_PCH AND cpp_count GREATER_EQUAL BVX_PCH_MIN_SOURCES)
        target_precompile_headers(${name} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:<pch/common.h$<ANGLE-R>>")
        target_include_directories(${name} PRIVATE "${BVX_PCH_INCLUDE_DIR}")
        bvx_pch_skip_glib(${A_SOURCES})
    endif()
    set(BVX_LAST_TARGET ${name} PARENT_SCOPE)
endfunction()

# The test programs (names) that open their SQLite files with raw keys: all
# but those of the database layer itself, whose tests are about the file
# format and the key derivation, and of the folders that start the program.
# Of the main window only the offscreen program: its server tests keep the
# real derivation.
set(BVX_RAW_DB_KEY_PROGRAMS
    "^test_((phrasefiles|phrasedata|phrasedata_sql|popupmenu|expansion|expansion_main|editors|macroforms|macrodialogs|macros|dialogs|datatools|integrations|ai|mailaddin|updater|settings|learning|ui)(_.*)?|mainwindow)$")

# bvx_test(<name> SOURCES ... [LIBS ...] [LABELS unit|x11|db ...])
# A GoogleTest executable; tests are listed when ctest runs. Each "x11" test
# runs on an X server of its own (tests/support/on_private_display.sh), side
# by side with the others; "db" tests use the servers one at a time; all but
# "x11" run on the offscreen platform.
function(bvx_test name)
    cmake_parse_arguments(A "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT A_LABELS)
        set(A_LABELS unit)
    endif()
    add_executable(${name} ${A_SOURCES})
    if(NOT BVX_BUILD_TEST_PROGRAMS)
        set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
    target_link_libraries(${name} PRIVATE ${A_LIBS} bvx_test_main GTest::gtest GTest::gmock)
    # Programs whose tests are about neither SQLCipher's key derivation nor the
    # file format open their databases with raw keys (tests/support/raw_sqlite_keys.cpp).
    # Not the display tests: those start the program on files they wrote.
    if(name MATCHES "${BVX_RAW_DB_KEY_PROGRAMS}" AND NOT "x11" IN_LIST A_LABELS)
        target_sources(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests/support/raw_sqlite_keys.cpp")
        target_link_libraries(${name} PRIVATE bvx_database)
    endif()
    # The launcher runs the listing and every test of a display program
    # (gtest_discover_tests reads it when it is called, below).
    if("x11" IN_LIST A_LABELS)
        set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
                              "${PROJECT_SOURCE_DIR}/tests/support/on_private_display.sh")
    endif()
    if(TARGET bvx_pch_tests)
        target_precompile_headers(${name} REUSE_FROM bvx_pch_tests)
        target_include_directories(${name} PRIVATE "${BVX_PCH_INCLUDE_DIR}")
        bvx_pch_skip_glib(${A_SOURCES})
    endif()
    # ctest splits list-valued properties, so the environment stays one entry;
    # leak suppressions are compiled into the test entry.
    set(props LABELS "${A_LABELS}")
    if("x11" IN_LIST A_LABELS)
        # A folder may give its display tests sanitizer options of their own
        # (BVX_X11_ASAN_OPTIONS), over the ones the test script exports.
        if(BVX_X11_ASAN_OPTIONS)
            list(APPEND props ENVIRONMENT "ASAN_OPTIONS=${BVX_X11_ASAN_OPTIONS}")
        endif()
    else()
        # Off the display as well: a program or window of these tests would
        # otherwise take the session's key grabs on the display the display
        # tests run on at the same time.
        list(APPEND props ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ENVIRONMENT_MODIFICATION "DISPLAY=unset:")
    endif()
    # Server tests share the private servers' logins and roles: one at a time.
    if("db" IN_LIST A_LABELS)
        list(APPEND props RESOURCE_LOCK dbservers)
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ${props})
endfunction()

# bvx_test_folder(<folder> LIBS ...)
# One test executable per label from the *_test.cpp files of the calling folder:
# *_x11_test.cpp need the display, *_db_test.cpp the database servers.
function(bvx_test_folder folder)
    cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
    string(REPLACE "/" "_" base "test_${folder}")
    file(GLOB all CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
    file(GLOB x11 CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_x11_test.cpp")
    file(GLOB db CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_db_test.cpp")
    set(unit ${all})
    if(x11)
        list(REMOVE_ITEM unit ${x11})
        bvx_test(${base}_x11 SOURCES ${x11} LIBS ${A_LIBS} LABELS x11)
    endif()
    if(db)
        list(REMOVE_ITEM unit ${db})
        bvx_test(${base}_db SOURCES ${db} LIBS ${A_LIBS} LABELS db)
    endif()
    if(unit)
        bvx_test(${base} SOURCES ${unit} LIBS ${A_LIBS} LABELS unit)
    endif()
endfunction()

# bvx_bench(<name> SOURCES ... [LIBS ...]): a Google Benchmark program, built
# with everything but never run by ctest.
function(bvx_bench name)
    cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
    if(NOT A_SOURCES)
        file(GLOB A_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    endif()
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark benchmark::benchmark_main)
    # Helpers shared by the benchmarks are included as "common/..." from bench/.
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/bench")
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bench")
endfunction()

# bvx_path_definitions(<target> NAME=value ...)
# Definitions that hold a path of this checkout (a program built here, a data
# folder) go only on the sources that use them: the .cpp files that name the
# macro or include a test header that does. A definition on the whole target
# would make every compile of it differ between two checkouts of the tree,
# and the compiler cache could not share one checkout's objects with another.
function(bvx_path_definitions target)
    if(NOT BVX_PATH_MACRO_HEADERS_SCANNED)
        file(GLOB_RECURSE headers "${PROJECT_SOURCE_DIR}/tests/*.h" "${PROJECT_SOURCE_DIR}/bench/*.h")
        set_property(GLOBAL PROPERTY BVX_TEST_HEADERS "${headers}")
        set(BVX_PATH_MACRO_HEADERS_SCANNED ON PARENT_SCOPE)
    endif()
    get_property(headers GLOBAL PROPERTY BVX_TEST_HEADERS)
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    foreach(def IN LISTS ARGN)
        string(REGEX REPLACE "=.*" "" macro "${def}")
        set(pattern "${macro}")
        foreach(header IN LISTS headers)
            file(STRINGS "${header}" hit REGEX "${macro}")
            if(hit)
                get_filename_component(header_name "${header}" NAME)
                string(APPEND pattern "|#include \".*${header_name}\"")
            endif()
        endforeach()
        set(used OFF)
        foreach(source IN LISTS sources)
            if(NOT source MATCHES "\\.cpp$")
                continue()
            endif()
            get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${dir}")
            file(STRINGS "${source}" hit REGEX "${pattern}")
            if(hit)
                set_property(SOURCE "${source}" APPEND PROPERTY COMPILE_DEFINITIONS "${def}")
                set(used ON)
            endif()
        endforeach()
        if(NOT used)
            message(AUTHOR_WARNING "${target}: no source uses ${macro}")
        endif()
    endforeach()
endfunction()
