# The preview's graphics screen (vga.cpp) and the SDL2 window that shows it
# (vga_window.cpp). Text is drawn in the suite's 8 x 8 font (handed over by the program).
find_package(SDL2 REQUIRED)

add_library(platform_vga STATIC vga.cpp vga_window.cpp)
target_link_libraries(platform_vga PUBLIC platform PRIVATE SDL2::SDL2)

ras_add_test(vga_test SOURCES tests/vga_test.cpp LIBS platform_vga font)
