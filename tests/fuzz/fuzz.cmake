# The fuzz build (make fuzz, folder build/fuzz): every library compiled with
# clang's coverage for libFuzzer and with AddressSanitizer and
# UndefinedBehaviorSanitizer; one program fuzz_<name> per harness
# tests/fuzz/<name>.cpp. Included by the top-level CMakeLists.txt when
# QX_FUZZ is on.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "QX_FUZZ needs clang (CXX=clang++)")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer -O1 -g)
add_link_options(-fsanitize=address,undefined)
# The warning set is the compiler's own business here; the other builds keep -Werror.
set(QX_WARNINGS -Wall -Wextra)

function(qx_fuzz_harnesses)
  add_custom_target(fuzz)
  file(GLOB fsrcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*.cpp)
  foreach(src ${fsrcs})
    get_filename_component(fname ${src} NAME_WE)
    add_executable(fuzz_${fname} EXCLUDE_FROM_ALL ${src})
    target_include_directories(fuzz_${fname} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
    # The harnesses that run whole jobs take their projects from the sources.
    target_compile_definitions(fuzz_${fname} PRIVATE QX_FUZZ_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    target_link_libraries(fuzz_${fname} PRIVATE ${QX_LINK_LIBS})
    target_link_options(fuzz_${fname} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzz fuzz_${fname})
  endforeach()
endfunction()
