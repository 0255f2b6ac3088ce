# The practice server's status query: replies built, and queries answered over loopback.
add_executable(bench_simquery ${CMAKE_CURRENT_LIST_DIR}/sim_query_bench.cpp)
target_link_libraries(bench_simquery PRIVATE sentrel_simserver)
