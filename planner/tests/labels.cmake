# Tests of the names under the stamps: their texts, their room, and random
# layouts of the layout engine.
ras_add_test(planner_labels_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/labels_test.cpp
             LIBS planner_core)
