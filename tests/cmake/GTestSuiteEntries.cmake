# Discovery of a test program's GoogleTest tests for CTest, one entry per
# test suite rather than per test (gtest_discover_tests takes this script in
# place of its own; tests/CMakeLists.txt says why). It has the signature of
# CMake's own gtest_discover_tests_impl, so every option of
# gtest_discover_tests (prefix, suffix, filter, extra arguments, properties)
# means what it meant.
#
# Entry names: <prefix><suite><suffix>, e.g. kernels.Orders/RealFftTransforms
# or dsp.Forwarding.cap4; a suite of one test keeps that test's own name,
# <prefix><suite>.<test><suffix>. An entry runs its suite's tests by name, so
# it runs exactly what was listed. A disabled test stays an entry of its own,
# marked disabled, as before.
#
# A suite's entry passes when all of its tests pass or skip: the skip
# expression is kept for single-test entries only, since in a shared entry one
# skipped test would otherwise report its failing siblings as skipped.

cmake_minimum_required(VERSION 3.25)

function(chordrec_quote out)
    set(quoted "")
    foreach(arg IN LISTS ARGN)
        string(APPEND quoted " [==[${arg}]==]")
    endforeach()
    set(${out} "${quoted}" PARENT_SCOPE)
endfunction()

function(gtest_discover_tests_impl)
    cmake_parse_arguments(
        "" ""
        "NO_PRETTY_TYPES;NO_PRETTY_VALUES;TEST_EXECUTABLE;TEST_WORKING_DIR;TEST_PREFIX;TEST_SUFFIX;TEST_LIST;CTEST_FILE;TEST_DISCOVERY_TIMEOUT;TEST_XML_OUTPUT_DIR;TEST_FILTER"
        "TEST_EXTRA_ARGS;TEST_PROPERTIES;TEST_EXECUTOR"
        ${ARGN})

    if(NOT EXISTS "${_TEST_EXECUTABLE}")
        message(FATAL_ERROR "Test program does not exist: ${_TEST_EXECUTABLE}")
    endif()
    set(filter)
    if(_TEST_FILTER)
        set(filter "--gtest_filter=${_TEST_FILTER}")
    endif()
    execute_process(
        COMMAND ${_TEST_EXECUTOR} "${_TEST_EXECUTABLE}" --gtest_list_tests ${filter}
        WORKING_DIRECTORY "${_TEST_WORKING_DIR}"
        TIMEOUT ${_TEST_DISCOVERY_TIMEOUT}
        OUTPUT_VARIABLE output
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "Listing the tests of ${_TEST_EXECUTABLE} failed (${result}):\n${output}")
    endif()

    # Suites in the order listed, each with its enabled tests' full names.
    # The comments GoogleTest adds (a type or parameter value) may hold ';'
    # and brackets; names never do, so without the comments a CMake list
    # carries the lines.
    set(suites)
    set(disabled)
    string(REGEX REPLACE " *#[^\n]*" "" output "${output}")
    string(REPLACE "\n" ";" lines "${output}")
    foreach(line IN LISTS lines)
        if(line STREQUAL "" OR line MATCHES "gtest_main\\.cc")
            continue()
        endif()
        if(NOT line MATCHES "^  ")
            string(REGEX REPLACE "\\.$" "" suite "${line}")
            list(LENGTH suites key)
            list(APPEND suites "${suite}")
            set(tests_${key})
        else()
            string(STRIP "${line}" test)
            if(suite MATCHES "^DISABLED_" OR test MATCHES "^DISABLED_")
                list(APPEND disabled "${suite}.${test}")
            else()
                list(APPEND tests_${key} "${suite}.${test}")
            endif()
        endif()
    endforeach()

    chordrec_quote(args ${_TEST_EXTRA_ARGS})
    chordrec_quote(properties ${_TEST_PROPERTIES})
    set(script "")
    set(names)
    set(key 0)
    foreach(suite IN LISTS suites)
        set(tests "${tests_${key}}")
        math(EXPR key "${key} + 1")
        list(LENGTH tests count)
        if(count EQUAL 0)
            continue()
        endif()
        set(skip "")
        if(count EQUAL 1)
            set(name "${_TEST_PREFIX}${tests}${_TEST_SUFFIX}")
            set(skip " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]")
        else()
            set(name "${_TEST_PREFIX}${suite}${_TEST_SUFFIX}")
        endif()
        string(JOIN ":" selection ${tests})
        chordrec_quote(command ${_TEST_EXECUTOR} "${_TEST_EXECUTABLE}" "--gtest_filter=${selection}")
        string(APPEND script
            "add_test([==[${name}]==]${command}${args})\n"
            "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${_TEST_WORKING_DIR}]==]${skip}${properties})\n")
        list(APPEND names "${name}")
    endforeach()
    foreach(test IN LISTS disabled)
        string(REGEX REPLACE "(^|\\.)DISABLED_" "\\1" shown "${test}")
        set(name "${_TEST_PREFIX}${shown}${_TEST_SUFFIX}")
        string(APPEND script
            "add_test([==[${name}]==] [==[${_TEST_EXECUTABLE}]==] [==[--gtest_filter=${test}]==])\n"
            "set_tests_properties([==[${name}]==] PROPERTIES DISABLED TRUE)\n")
        list(APPEND names "${name}")
    endforeach()
    if(_TEST_LIST)
        string(APPEND script "set([==[${_TEST_LIST}]==] [==[${names}]==])\n")
    endif()
    file(WRITE "${_CTEST_FILE}" "${script}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
    gtest_discover_tests_impl(
        NO_PRETTY_TYPES ${NO_PRETTY_TYPES}
        NO_PRETTY_VALUES ${NO_PRETTY_VALUES}
        TEST_EXECUTABLE ${TEST_EXECUTABLE}
        TEST_EXECUTOR ${TEST_EXECUTOR}
        TEST_WORKING_DIR ${TEST_WORKING_DIR}
        TEST_PREFIX ${TEST_PREFIX}
        TEST_SUFFIX ${TEST_SUFFIX}
        TEST_FILTER ${TEST_FILTER}
        TEST_LIST ${TEST_LIST}
        CTEST_FILE ${CTEST_FILE}
        TEST_DISCOVERY_TIMEOUT ${TEST_DISCOVERY_TIMEOUT}
        TEST_XML_OUTPUT_DIR ${TEST_XML_OUTPUT_DIR}
        TEST_EXTRA_ARGS ${TEST_EXTRA_ARGS}
        TEST_PROPERTIES ${TEST_PROPERTIES}
    )
endif()
