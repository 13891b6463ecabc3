# Run by ctest before the tests (a test program's TEST_INCLUDE_FILES): lists the suites of one
# GoogleTest program and adds one test per suite, run in one process with --gtest_filter=Suite.*,
# so that a suite's tests share one process start. The list is made again whenever the program is
# newer than it.
#   KX_EXE: the test program; KX_NAME: its name (the tests' prefix); KX_LIST: the list file made;
#   KX_DIR: the working folder; KX_TIMEOUT: seconds a suite may take. KX_DEMO_TREES (from
#   cmake/demo_trees.cmake, included before): the demo trees of the run, which every suite requires.
if(NOT EXISTS "${KX_EXE}")
  add_test("${KX_NAME}:NOT_BUILT" "${KX_EXE}")
  return()
endif()
if(NOT EXISTS "${KX_LIST}" OR "${KX_EXE}" IS_NEWER_THAN "${KX_LIST}")
  execute_process(COMMAND "${KX_EXE}" --gtest_list_tests WORKING_DIRECTORY "${KX_DIR}"
                  OUTPUT_VARIABLE _out RESULT_VARIABLE _rc TIMEOUT 120)
  if(NOT _rc EQUAL 0)
    file(WRITE "${KX_LIST}.failed" "${_out}")
    add_test("${KX_NAME}:LIST_FAILED" "${KX_EXE}" --gtest_list_tests)
    return()
  endif()
  string(REPLACE "\n" ";" _lines "${_out}")
  set(_script "")
  foreach(_line IN LISTS _lines)
    # A suite line ends with "." (a typed or value-parameterised suite may add "  # ...").
    if(_line MATCHES "^([^ #][^ ]*)\\.( *#.*)?$")
      set(_suite "${CMAKE_MATCH_1}")
      string(APPEND _script
        "add_test([==[${KX_NAME}:${_suite}]==] \"${KX_EXE}\" [==[--gtest_filter=${_suite}.*]==])\n"
        "set_tests_properties([==[${KX_NAME}:${_suite}]==] PROPERTIES WORKING_DIRECTORY \"${KX_DIR}\""
        " TIMEOUT ${KX_TIMEOUT})\n"
        "list(APPEND _kx_suites [==[${KX_NAME}:${_suite}]==])\n")
    endif()
  endforeach()
  file(WRITE "${KX_LIST}" "${_script}")
endif()
set(_kx_suites)
include("${KX_LIST}")
# The suites copy the demo trees the run makes once (cmake/demo_trees.cmake).
if(KX_DEMO_TREES AND _kx_suites)
  set_tests_properties(${_kx_suites} PROPERTIES FIXTURES_REQUIRED kx_demo_trees
                       ENVIRONMENT "KX_DEMO_TREES=${KX_DEMO_TREES}")
endif()
