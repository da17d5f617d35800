# corvella_add_test(<name> <sources...>)
# Adds a GoogleTest binary with the shared test main and registers its cases with CTest.
function(corvella_add_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE corvella_test_support)
  target_precompile_headers(${name} REUSE_FROM corvella_test_support)
  target_compile_options(${name} PRIVATE ${CORVELLA_TEST_OPTIMISATION})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               TIMEOUT 300)
endfunction()
