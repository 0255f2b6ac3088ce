# Start-up to the window on screen, the program against a minimal Qt Widgets window.
add_executable(bench_startup_window ${CMAKE_CURRENT_LIST_DIR}/startup_window.cpp)
target_link_libraries(bench_startup_window PRIVATE sentrel_ui)
add_executable(bench_startup_minimal ${CMAKE_CURRENT_LIST_DIR}/startup_minimal.cpp)
target_link_libraries(bench_startup_minimal PRIVATE Qt6::Widgets)
add_executable(bench_startup ${CMAKE_CURRENT_LIST_DIR}/startup.cpp)
target_link_libraries(bench_startup PRIVATE Qt6::Core)
target_compile_definitions(bench_startup PRIVATE
    SENTREL_STARTUP_WINDOW="$<TARGET_FILE:bench_startup_window>"
    SENTREL_STARTUP_MINIMAL="$<TARGET_FILE:bench_startup_minimal>")
add_dependencies(bench_startup bench_startup_window bench_startup_minimal)
