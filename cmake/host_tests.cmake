# pebblewick_host_tests_target(): the host tests of the fake platform, the same executable in the
# program's build and in the sanitizer builds.
function(pebblewick_host_tests_target)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/host/*.cpp)
  add_executable(pebblewick_host_tests ${sources} ${PROJECT_SOURCE_DIR}/tests/common/released_memory_watch.cpp)
  target_link_libraries(pebblewick_host_tests PRIVATE pebblewick_app pebblewick_fake GTest::gtest GTest::gtest_main)
  # The test support both test layers share lives in tests/common.
  target_include_directories(pebblewick_host_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # The acceptance tables of key sets and of invite links are shared with the page tests, so they
  # stay in the source tree.
  set_source_files_properties(
    ${PROJECT_SOURCE_DIR}/tests/host/controls_acceptance_test.cpp
    PROPERTIES COMPILE_DEFINITIONS
               PEBBLEWICK_CONTROLS_ACCEPTANCE="${PROJECT_SOURCE_DIR}/tests/fixtures/controls-acceptance.json")
  set_source_files_properties(
    ${PROJECT_SOURCE_DIR}/tests/host/invite_links_test.cpp
    PROPERTIES COMPILE_DEFINITIONS PEBBLEWICK_INVITE_LINKS="${PROJECT_SOURCE_DIR}/tests/fixtures/invite-links.json")
endfunction()
