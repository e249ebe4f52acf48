# Project-wide build helpers: warnings, sanitizers, libraries from globbed sources, tests,
# benchmarks and fuzz targets.

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# GCC 12 reports overlapping copies inside libstdc++'s own string code when it inlines
# std::string assignments at -O2 and above (a false positive of that release); ours copy nothing
# there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options(-Wno-restrict)
endif()
# The repository root is the include root: #include "tools/text/String.h".
include_directories(${PROJECT_SOURCE_DIR})

if(LU_SANITIZE OR LU_FUZZ)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
    # The sanitizers' allocator must see every object, so the tools heap does not replace operator new.
    add_compile_definitions(LU_SANITIZED=1)
endif()
if(LU_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(NOT LU_FUZZ)
    find_package(GTest REQUIRED)
    include(GoogleTest)
    find_package(benchmark QUIET)
endif()

# Sources of a library: every .cpp below DIR except tests/, testing/ and fuzz seeds.
function(lu_glob_sources out dir)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(FILTER srcs EXCLUDE REGEX "/tests/|/testing/")
    set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# lu_add_tests(NAME DIR dir LIBS libs...): one GoogleTest program from DIR/tests/*.cpp
# (Fuzz*.cpp, Bench*.cpp and X11*.cpp excluded), each test registered with ctest. The program's
# main gives the run a fresh stand-in root of its own. The X11*.cpp files make a second program,
# NAME_x11, whose tests carry the label x11: they need an X server (scripts/test.sh runs them
# under Xvfb) and skip without DISPLAY.
function(lu_add_tests name)
    cmake_parse_arguments(A "" "DIR" "LIBS" ${ARGN})
    if(LU_FUZZ)
        return()
    endif()
    file(GLOB all CONFIGURE_DEPENDS ${A_DIR}/tests/*.cpp)
    set(srcs ${all})
    list(FILTER srcs EXCLUDE REGEX "/(Fuzz|Bench|X11)[^/]*\\.cpp$")
    set(x11 ${all})
    list(FILTER x11 INCLUDE REGEX "/X11[^/]*\\.cpp$")
    foreach(kind main x11)
        if(kind STREQUAL "main")
            set(target ${name})
            set(files ${srcs})
            set(labels "")
        else()
            set(target ${name}_x11)
            set(files ${x11})
            set(labels LABELS x11)
        endif()
        if(NOT files)
            continue()
        endif()
        add_executable(${target} ${files})
        target_link_libraries(${target} PRIVATE ${A_LIBS} os2testmain GTest::gtest GTest::gmock)
        target_compile_definitions(${target} PRIVATE
            LU_SOURCE_DIR="${PROJECT_SOURCE_DIR}" LU_TEST_DIR="${A_DIR}/tests")
        gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 300 ${labels})
    endforeach()
endfunction()

# lu_add_benchmarks(DIR dir LIBS libs...): one Google Benchmark program per DIR/tests/Bench*.cpp,
# built in the release build only; scripts/bench.sh runs them.
function(lu_add_benchmarks)
    cmake_parse_arguments(A "" "DIR" "LIBS" ${ARGN})
    if(LU_FUZZ OR LU_SANITIZE OR NOT benchmark_FOUND)
        return()
    endif()
    file(GLOB srcs CONFIGURE_DEPENDS ${A_DIR}/tests/Bench*.cpp)
    foreach(src ${srcs})
        get_filename_component(stem ${src} NAME_WE)
        add_executable(${stem} ${src})
        target_link_libraries(${stem} PRIVATE ${A_LIBS} benchmark::benchmark)
        set_target_properties(${stem} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    endforeach()
endfunction()

# lu_add_fuzzers(DIR dir LIBS libs... [MAX_LEN bytes] [TIMEOUT seconds]): one libFuzzer program
# per DIR/tests/Fuzz*.cpp, built only with LU_FUZZ. ctest runs each for LU_FUZZ_SECONDS on the
# seed corpus DIR/tests/corpus/<Stem> (created if absent); a crash, leak or sanitizer report
# fails the test, and so does an input that takes longer than TIMEOUT seconds (default 20).
# MAX_LEN is the longest input tried (libFuzzer's default otherwise: 4 KB, or the longest seed).
function(lu_add_fuzzers)
    cmake_parse_arguments(A "" "DIR;MAX_LEN;TIMEOUT" "LIBS" ${ARGN})
    if(NOT A_TIMEOUT)
        set(A_TIMEOUT 20)
    endif()
    if(NOT A_MAX_LEN)
        set(A_MAX_LEN 0)
    endif()
    if(NOT LU_FUZZ)
        return()
    endif()
    file(GLOB srcs CONFIGURE_DEPENDS ${A_DIR}/tests/Fuzz*.cpp)
    foreach(src ${srcs})
        get_filename_component(stem ${src} NAME_WE)
        add_executable(${stem} ${src})
        target_link_libraries(${stem} PRIVATE ${A_LIBS})
        target_compile_options(${stem} PRIVATE -fsanitize=fuzzer)
        target_link_options(${stem} PRIVATE -fsanitize=fuzzer)
        set(work ${CMAKE_BINARY_DIR}/fuzz-work/${stem})
        set(seeds ${A_DIR}/tests/corpus/${stem})
        add_test(NAME fuzz.${stem}
            COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:${stem}> -DWORK=${work} -DSEEDS=${seeds}
                    -DSECONDS=${LU_FUZZ_SECONDS} -DMAX_LEN=${A_MAX_LEN} -DTIMEOUT=${A_TIMEOUT}
                    -P ${PROJECT_SOURCE_DIR}/cmake/RunFuzzer.cmake)
        set_tests_properties(fuzz.${stem} PROPERTIES TIMEOUT 600 LABELS fuzz)
    endforeach()
endfunction()
