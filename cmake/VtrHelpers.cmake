# Project-wide compile settings and helpers for libraries, plug-ins, tests and benchmarks.

add_compile_options(-Wall -Wextra)

# Tests that need an X server run under this: Xvfb on a display it picks itself, so X tests started
# together never collide (takes xvfb-run's "-a -s ARGS COMMAND..." form).
set(VTR_XVFB_RUN ${PROJECT_SOURCE_DIR}/tests/support/xvfb-run-free)

# Leak checking for tests that load the GL driver: its blocks kept until exit are suppressed, and
# the address build does not follow __tls_get_addr, whose ranges for the driver's dynamic TLS are now
# and then garbage and crash the exit-time scan (the loader's own blocks stay roots).
set(VTR_GL_LSAN_OPTIONS
    LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/gltext/mesa-lsan.supp:intercept_tls_get_addr=0)

if(VTR_FUZZ)
  # Every library gets libFuzzer's coverage hooks; only the fuzz targets link its driver.
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VTR_FUZZ needs clang (CXX=clang++-14)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # GCC's mark of an AddressSanitizer build, which clang lacks: the code keys its sanitizer-only
  # choices on it (no target clones, which clang cannot make of templates).
  add_compile_definitions(__SANITIZE_ADDRESS__)
elseif(VTR_SANITIZE STREQUAL "address")
  # float-cast-overflow is not part of GCC's 'undefined' group: named, and made fatal, on its own.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
elseif(VTR_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT VTR_SANITIZE STREQUAL "")
  message(FATAL_ERROR "VTR_SANITIZE must be empty, 'address' or 'thread'")
endif()

# vtr_library(<name> [STATIC|SHARED] SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# One library per subsystem folder; its folder is its public include directory.
function(vtr_library name)
  cmake_parse_arguments(A "SHARED" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS;INCLUDES" ${ARGN})
  if(A_SHARED)
    add_library(${name} SHARED ${A_SOURCES})
  else()
    add_library(${name} STATIC ${A_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${A_INCLUDES})
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_LIBS} PRIVATE ${A_PRIVATE_LIBS})
endfunction()

# vtr_plugin(<name> <kind> SOURCES ... LIBS ...): a Qt plug-in in build/bin/<kind>/.
function(vtr_plugin name kind)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${VTR_BIN_DIR}/${kind})
endfunction()

# vtr_test(<name> [TSAN] SOURCES ... LIBS ... [PROPERTIES ...]): one GoogleTest executable per
# area, built into build/tests/ and run test by test through CTest. TSAN marks a concurrency test:
# it is also built and run (label 'tsan') under ThreadSanitizer (races inside Qt, which is not built
# for it, are suppressed in tests/tsan.supp).
function(vtr_test name)
  cmake_parse_arguments(A "TSAN" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  if(VTR_TSAN_ONLY AND NOT A_TSAN)
    # Defined (so the folder's own settings still apply) but neither built nor registered.
    add_executable(${name} EXCLUDE_FROM_ALL ${A_SOURCES})
    target_link_libraries(${name} PRIVATE vtr_testsupport ${A_LIBS})
    return()
  endif()
  set(labels "")
  if(A_TSAN)
    set(labels LABELS tsan)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE vtr_testsupport ${A_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_dependencies(${name} vtr_fft_wisdom)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120 ${labels} ${A_PROPERTIES})
endfunction()

# vtr_x11_test(<test> <exe> [SERIAL] SCREEN <WxH> SOURCES ... LIBS ... [INCLUDES ...]): an executable
# run whole as one CTest entry on an X server of its own with Mesa (xvfb-run), one rasteriser thread,
# grabs kept in tests/pictures/. Built but not registered in the ThreadSanitizer tree. SERIAL
# runs it alone: popup menus opened by real clicks may not show in time on a saturated machine.
function(vtr_x11_test test exe)
  cmake_parse_arguments(A "SERIAL" "SCREEN" "SOURCES;LIBS;INCLUDES" ${ARGN})
  set(scope "")
  if(VTR_TSAN_ONLY)
    set(scope EXCLUDE_FROM_ALL)
  endif()
  add_executable(${exe} ${scope} ${A_SOURCES})
  target_link_libraries(${exe} PRIVATE vtr_testsupport ${A_LIBS})
  target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${A_INCLUDES})
  set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_dependencies(${exe} vtr_fft_wisdom)
  if(NOT VTR_TSAN_ONLY)
    add_test(NAME ${test}
      COMMAND ${VTR_XVFB_RUN} -s "-screen 0 ${A_SCREEN}x24"
              env QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=disabled: LP_NUM_THREADS=1
                  ${VTR_GL_LSAN_OPTIONS}
              $<TARGET_FILE:${exe}>)
    set_tests_properties(${test} PROPERTIES TIMEOUT 600)
    if(A_SERIAL)
      set_tests_properties(${test} PROPERTIES RUN_SERIAL TRUE)
    endif()
  endif()
endfunction()

# vtr_bench(<name> SOURCES ... LIBS ...): a Google Benchmark program in build/bench/.
function(vtr_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark vtr_benchsupport ${A_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# Adds every immediate sub-folder of the current folder that has a CMakeLists.txt, in name order,
# so a new subsystem folder joins the build without editing its parent.
function(vtr_add_subdirectories)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
