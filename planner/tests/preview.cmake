ras_add_test(preview_test SOURCES tests/preview_test.cpp LIBS planner_core font)
ras_add_test(preview_program_test SOURCES tests/preview_program_test.cpp LIBS planner_core font)
