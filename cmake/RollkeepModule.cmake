# Helpers shared by every module's CMakeLists.txt.

if(BUILD_TESTING)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# The environment every test runs in: no display, a leak report that ignores
# the one-time allocations named in lsan.supp, and failures that stop.
# intercept_tls_get_addr=0: this compiler's sanitizer misreads the dynamic
# thread-local blocks of this C library and its leak check then dies at exit
# ("Tracer caught signal 11" on a bogus DTLS range) instead of reporting.
set(ROLLKEEP_TEST_ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen"
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_tls_get_addr=0"
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
)

# rollkeep_add_gtest(<name> SOURCES <files...> LIBRARIES <targets...>)
# A GoogleTest binary whose cases are registered one by one with CTest; its
# main() runs them inside a QCoreApplication.
function(rollkeep_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} rollkeep_gtest_main GTest::gmock Qt6::Core)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${ROLLKEEP_TEST_ENVIRONMENT}" TIMEOUT 300)
endfunction()

# rollkeep_add_qtest(<name> SOURCES <files...> LIBRARIES <targets...>)
# A Qt Test binary (widgets), registered as one CTest test.
function(rollkeep_add_qtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} Qt6::Test Qt6::Widgets)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ROLLKEEP_TEST_ENVIRONMENT}" TIMEOUT 300)
endfunction()
