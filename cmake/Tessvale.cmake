# Shared build helpers: one library target per folder, one test binary per folder.

# Compile options for Tessvale's own code (never applied to third-party code).
function(tessvale_compile_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wno-unused-parameter
                                           $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>
                                           $<$<CXX_COMPILER_ID:Clang>:-Wshadow-uncaptured-local>)
  if(TESSVALE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# tessvale_library(NAME SOURCES ... DEPS ...)
function(tessvale_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)  # a folder whose first sources have not arrived yet
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  tessvale_compile_options(${name})
endfunction()

# tessvale_tests(NAME LABEL label SOURCES ... DEPS ...): a GoogleTest binary whose
# cases are registered with ctest under the folder's label (ctest -L label).
function(tessvale_tests name)
  if(NOT TESSVALE_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} tessvale_testing GTest::gtest GTest::gmock)
  tessvale_compile_options(${name})
  # A service host as a developer's shell might have set it: the test main must clear it.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT "TESSVALE_PLATFORM_URL=http://127.0.0.1:9"
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
endfunction()
