# Starting programs (used by rasbat).
add_library(platform_process STATIC ${CMAKE_CURRENT_SOURCE_DIR}/process.cpp)
target_link_libraries(platform_process PUBLIC platform)
