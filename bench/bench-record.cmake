# The record of player actions: what one write costs, on the record's thread and on the
# window's thread that hands it over.
add_executable(bench_banrecord ${CMAKE_CURRENT_LIST_DIR}/bench_banrecord.cpp)
target_link_libraries(bench_banrecord PRIVATE sentrel_core)
