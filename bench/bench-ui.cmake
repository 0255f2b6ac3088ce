add_executable(bench_banner ${CMAKE_CURRENT_LIST_DIR}/bench_banner.cpp)
target_link_libraries(bench_banner PRIVATE sentrel_ui)
