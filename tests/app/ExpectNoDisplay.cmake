# Runs app_tests without an X display: it must exit with 1 and say why,
# never crash. Usage: cmake -DAPP_TESTS=<path> -P ExpectNoDisplay.cmake
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY ${APP_TESTS}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
message("${output}")
if(NOT result STREQUAL "1")
    message(FATAL_ERROR "expected exit code 1, got '${result}'")
endif()
if(NOT output MATCHES "app_tests needs an X display: run it under xvfb-run \\(scripts/test.sh does\\)")
    message(FATAL_ERROR "the message naming xvfb-run is missing")
endif()
