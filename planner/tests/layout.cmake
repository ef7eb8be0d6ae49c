# Tests of rasplan's stamp layout engine and scaling factor search, and (under
# RAS_BENCHMARKS) the benchmark of a search over 10,000 stamps.
ras_add_test(planner_layout_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/layout_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/search_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/size_hint_test.cpp
  LIBS planner_core)
ras_add_test(planner_layout_program_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/layout_program_test.cpp)
add_dependencies(planner_layout_program_test rasplan)

if(RAS_BENCHMARKS)
  find_package(benchmark REQUIRED)
  add_executable(layout_benchmark ${CMAKE_CURRENT_LIST_DIR}/layout_benchmark.cpp)
  target_link_libraries(layout_benchmark PRIVATE planner_core benchmark::benchmark)
endif()
