# Helpers that keep each folder's CMakeLists.txt to a few lines.

# runner_library(<target> SOURCES <files...> DEPS <targets...>)
# A static library whose include root is the repository root, so headers are
# included as "engine/core/GameObject.h".
function(runner_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# runner_test(<target> SOURCES <files...> DEPS <targets...> [COST <n>])
# A GoogleTest executable; every test becomes a ctest entry, labelled by target. COST marks
# tests that take long, so a parallel ctest starts them first instead of last.
function(runner_test target)
  cmake_parse_arguments(ARG "" "COST" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_COST)
    set(ARG_COST 0)
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_options(${target} PRIVATE ${RUNNER_TEST_FLAGS})
  # Tests on the shipped content read the build's baked content, which must be as fresh.
  if(TARGET content_baked)
    add_dependencies(${target} content_baked)
  endif()
  # Case names come from each suite's name generator; values are not appended, so a name
  # never carries raw bytes (or a pointer) that change between builds.
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES PROPERTIES LABELS ${target}
                       ENVIRONMENT "RUNNER_CONTENT_DIR=${CMAKE_SOURCE_DIR}/content" COST ${ARG_COST})
endfunction()
