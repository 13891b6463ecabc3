# Run by ctest before the test programs' lists (a TEST_INCLUDE_FILES entry of tests/): adds the
# test that makes the demo trees once for the whole run, a fixture that every suite requires, and
# the test that removes them at the end. Each suite copies them (tests/support/demo_firm.cpp)
# instead of making them again in its own process. They go to the run's temporary folder (TMPDIR,
# where the tests' other files go), named after the build folder and the run.
#   KX_DEMO_SCRIPT: tests/support/demo_trees.sh; KX_DORVU: the setup tool; KX_DATA: data/;
#   KX_DEMO_NAME: the trees' folder name. Sets KX_DEMO_TREES for cmake/gtest_suites.cmake.
set(_kx_tmp "$ENV{TMPDIR}")
if(NOT _kx_tmp)
  set(_kx_tmp /tmp)
endif()
# A name of its own for each run: two runs of one build at once never share a folder.
string(RANDOM LENGTH 8 ALPHABET 0123456789abcdef _kx_run)
set(KX_DEMO_TREES "${_kx_tmp}/${KX_DEMO_NAME}_${_kx_run}")
add_test(demo_trees "${KX_DEMO_SCRIPT}" make "${KX_DORVU}" "${KX_DATA}" "${KX_DEMO_TREES}")
set_tests_properties(demo_trees PROPERTIES FIXTURES_SETUP kx_demo_trees TIMEOUT 900)
add_test(demo_trees_cleanup "${KX_DEMO_SCRIPT}" clean "${KX_DEMO_TREES}")
set_tests_properties(demo_trees_cleanup PROPERTIES FIXTURES_CLEANUP kx_demo_trees)
