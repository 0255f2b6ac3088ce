# The monitoring session: one status cycle for 64 players, sentrel-cli query against
# quakestat as whole processes, and the memory of a minute's monitoring.
add_executable(bench_monitor_cycle ${CMAKE_CURRENT_LIST_DIR}/monitor_cycle.cpp)
target_link_libraries(bench_monitor_cycle PRIVATE sentrel_ui sentrel_simserver)
