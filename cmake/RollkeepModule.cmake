# Helpers shared by every module's CMakeLists.txt.

if(BUILD_TESTING)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# The environment every test runs in: no display. The sanitizers' settings
# are built into the programs themselves (cmake/SanitizerDefaults.cpp).
set(ROLLKEEP_TEST_ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

# rollkeep_use_sanitizer_defaults(<target>)
# Links the sanitizers' settings into a program of a sanitized build.
function(rollkeep_use_sanitizer_defaults target)
  if(TARGET rollkeep_sanitizer_defaults)
    target_link_libraries(${target} PRIVATE rollkeep_sanitizer_defaults)
  endif()
endfunction()

# rollkeep_add_gtest(<name> SOURCES <files...> LIBRARIES <targets...>)
# A GoogleTest binary whose cases are registered one by one with CTest; its
# main() runs them inside a QCoreApplication.
function(rollkeep_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} rollkeep_gtest_main GTest::gmock Qt6::Core)
  rollkeep_use_sanitizer_defaults(${name})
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
  rollkeep_use_sanitizer_defaults(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ROLLKEEP_TEST_ENVIRONMENT}" TIMEOUT 300)
endfunction()
