# Compiler settings shared by every target of the project's own code.

set(KX_SANITIZE "" CACHE STRING "Comma-separated sanitizers (address,undefined or thread)")

add_library(kx_options INTERFACE)
target_compile_features(kx_options INTERFACE cxx_std_20)
target_compile_options(kx_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
    -Woverloaded-virtual -Wconversion -Wformat=2
    -Werror)

if(KX_SANITIZE)
    set(kx_sanitize_flags -fsanitize=${KX_SANITIZE} -fno-omit-frame-pointer)
    if(KX_SANITIZE MATCHES "undefined")
        list(APPEND kx_sanitize_flags -fno-sanitize-recover=undefined)
    endif()
    add_compile_options(${kx_sanitize_flags})
    add_link_options(${kx_sanitize_flags})
endif()

# kx_library(NAME SOURCES... [DEPS ...]): one of the project's libraries, warnings as errors.
function(kx_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE kx_options ${ARG_PRIVATE_DEPS})
endfunction()

# kx_test(NAME SOURCES... [DEPS ...] [LABELS ...]): a GoogleTest program registered with CTest.
# The label "threads" marks tests that cross threads; they run again under ThreadSanitizer.
function(kx_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE kx_options kx_test_support ${ARG_DEPS}
                          GTest::gtest GTest::gmock)
    set(properties TIMEOUT 120)
    if(ARG_LABELS)
        list(APPEND properties LABELS "${ARG_LABELS}")
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
