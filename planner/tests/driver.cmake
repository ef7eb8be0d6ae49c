# Tests of rasplan's driver, command line, image list, header probe and script
# generation, and (under RAS_BENCHMARKS) the benchmark of collecting and probing.
find_package(JPEG REQUIRED)

add_library(planner_fixtures STATIC ${CMAKE_CURRENT_LIST_DIR}/planner_fixtures.cpp)
target_link_libraries(planner_fixtures PUBLIC testsupport platform JPEG::JPEG)

ras_add_test(planner_list_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/image_list_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/jpeg_probe_test.cpp
  LIBS planner_core planner_fixtures)
ras_add_test(planner_driver_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/command_line_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/file_pass_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/probe_program_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/scripts_program_test.cpp
  LIBS planner_core planner_fixtures)
add_dependencies(planner_driver_test rasplan)
ras_add_test(planner_scripts_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/scripts_test.cpp
  LIBS planner_core planner_fixtures)

if(RAS_BENCHMARKS)
  find_package(benchmark REQUIRED)
  add_executable(planner_collect_bench ${CMAKE_CURRENT_LIST_DIR}/../bench/collect_probe_bench.cpp)
  target_link_libraries(planner_collect_bench PRIVATE planner_core planner_fixtures
                        benchmark::benchmark)
endif()
