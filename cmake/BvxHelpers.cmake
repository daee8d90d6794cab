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
    set(BVX_LAST_TARGET ${name} PARENT_SCOPE)
endfunction()

# bvx_test(<name> SOURCES ... [LIBS ...] [LABELS unit|x11|db ...])
# A GoogleTest executable; tests are listed when ctest runs. "x11" tests use
# the real display one at a time, "db" tests the servers one at a time; all
# but "x11" run on the offscreen platform.
function(bvx_test name)
    cmake_parse_arguments(A "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT A_LABELS)
        set(A_LABELS unit)
    endif()
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${A_LIBS} bvx_test_main GTest::gtest GTest::gmock)
    # ctest splits list-valued properties, so the environment stays one entry;
    # leak suppressions are compiled into the test entry.
    set(props LABELS "${A_LABELS}")
    if("x11" IN_LIST A_LABELS)
        list(APPEND props RESOURCE_LOCK x11display)
    else()
        list(APPEND props ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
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
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bench")
endfunction()
