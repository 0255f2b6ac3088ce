# The monitoring session: one status cycle for 64 players, sentrel-cli query against
# quakestat as whole processes, and the memory of a minute's monitoring.
add_executable(bench_monitor_cycle ${CMAKE_CURRENT_LIST_DIR}/monitor_cycle.cpp)
target_link_libraries(bench_monitor_cycle PRIVATE sentrel_ui sentrel_simserver)
# A program that only starts, with the libraries sentrel-cli loads (kept even though it
# uses none of them): the cost of a Qt command-line program before it does anything.
add_executable(bench_cli_minimal ${CMAKE_CURRENT_LIST_DIR}/cli_minimal.cpp)
target_link_options(bench_cli_minimal PRIVATE "LINKER:--no-as-needed")
target_link_libraries(bench_cli_minimal PRIVATE Qt6::Core Qt6::Network Qt6::Sql QCoro6::Core)
add_executable(bench_monitor_cli ${CMAKE_CURRENT_LIST_DIR}/monitor_cli.cpp)
target_link_libraries(bench_monitor_cli PRIVATE sentrel_simserver)
target_compile_definitions(bench_monitor_cli PRIVATE SENTREL_CLI="$<TARGET_FILE:sentrel-cli>"
    SENTREL_CLI_MINIMAL="$<TARGET_FILE:bench_cli_minimal>")
add_dependencies(bench_monitor_cli sentrel-cli bench_cli_minimal)
add_executable(bench_monitor_memory ${CMAKE_CURRENT_LIST_DIR}/monitor_memory.cpp)
target_link_libraries(bench_monitor_memory PRIVATE sentrel_ui)
target_compile_definitions(bench_monitor_memory PRIVATE
    SENTREL_SIMSERVER="$<TARGET_FILE:sentrel-simserver>")
add_dependencies(bench_monitor_memory sentrel-simserver)
