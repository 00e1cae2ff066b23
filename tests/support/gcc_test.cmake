# Compiles one GoogleTest file with gcc (GXX) and the flags FLAGS into
# PROGRAM and runs it: `cmake -DGXX= -DFLAGS= -DSOURCE= -DPROGRAM= -P gcc_test.cmake`.
separate_arguments(flags UNIX_COMMAND "${FLAGS}")
execute_process(COMMAND ${GXX} ${flags} -std=c++20 ${SOURCE} -o ${PROGRAM} -lgtest_main -lgtest -pthread
                RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "gcc did not compile ${SOURCE}")
endif()
execute_process(COMMAND ${PROGRAM} RESULT_VARIABLE passed)
if(NOT passed EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed")
endif()
