# Server settings: a whole retrieval of the server's state against the practice server.
add_executable(bench_settings_retrieval ${CMAKE_CURRENT_LIST_DIR}/settings_retrieval.cpp)
target_link_libraries(bench_settings_retrieval PRIVATE sentrel_ui sentrel_simserver)
