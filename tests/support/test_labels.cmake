# Read by ctest after the tests that GoogleTest discovered in one test program
# (PROGRAM_TESTS, the file of their add_test lines): each test whose suite is
# defined in a sub-folder of the program's folder gets that sub-folder's label
# beside the folder's (`ctest -L tasks/statistics`). SUITES holds the pairs
# "<suite>=<label>" that the configuration found in the test files.
if(NOT EXISTS "${PROGRAM_TESTS}")
  return()
endif()
file(STRINGS "${PROGRAM_TESTS}" qx_added REGEX "^add_test\\(\\[=\\[")
foreach(qx_line IN LISTS qx_added)
  string(REGEX MATCH "^add_test\\(\\[=\\[([^]]+)\\]=\\]" qx_match "${qx_line}")
  set(qx_test "${CMAKE_MATCH_1}")
  # "<instance>/<suite>.<name>/<param>" of a parametrised test, else "<suite>.<name>".
  string(REGEX REPLACE "^([^./]+/)?([^./]+)\\..*$" "\\2" qx_suite "${qx_test}")
  set(qx_labels ${PROGRAM_LABEL})
  foreach(qx_pair IN LISTS SUITES)
    string(FIND "${qx_pair}" "=" qx_eq)
    string(SUBSTRING "${qx_pair}" 0 ${qx_eq} qx_pair_suite)
    if(qx_pair_suite STREQUAL qx_suite)
      math(EXPR qx_eq "${qx_eq} + 1")
      string(SUBSTRING "${qx_pair}" ${qx_eq} -1 qx_label)
      list(APPEND qx_labels ${qx_label})
    endif()
  endforeach()
  list(LENGTH qx_labels qx_count)
  if(qx_count GREATER 1)
    set_tests_properties("${qx_test}" PROPERTIES LABELS "${qx_labels}")
  endif()
endforeach()
