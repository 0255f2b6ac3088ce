# The command-line client for scripts and quick checks; each subcommand in its own file.
add_executable(sentrel-cli
    ${CMAKE_CURRENT_LIST_DIR}/main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cli_console.cpp ${CMAKE_CURRENT_LIST_DIR}/cli_console.h
    ${CMAKE_CURRENT_LIST_DIR}/cli_history.cpp ${CMAKE_CURRENT_LIST_DIR}/cli_history.h
    ${CMAKE_CURRENT_LIST_DIR}/cli_query.cpp ${CMAKE_CURRENT_LIST_DIR}/cli_query.h
    ${CMAKE_CURRENT_LIST_DIR}/cliclock.cpp ${CMAKE_CURRENT_LIST_DIR}/cliclock.h
    ${CMAKE_CURRENT_LIST_DIR}/escape.cpp ${CMAKE_CURRENT_LIST_DIR}/escape.h
    ${CMAKE_CURRENT_LIST_DIR}/password.cpp ${CMAKE_CURRENT_LIST_DIR}/password.h
    ${CMAKE_CURRENT_LIST_DIR}/subcommand.cpp ${CMAKE_CURRENT_LIST_DIR}/subcommand.h
)
target_link_libraries(sentrel-cli PRIVATE sentrel_core)
target_compile_definitions(sentrel-cli PRIVATE SENTREL_VERSION="${PROJECT_VERSION}")
