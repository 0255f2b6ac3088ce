# The monitoring session and the Players tab: the session against the practice server in
# this process, and the roster grid and player display offscreen.
sentrel_add_test(NAME tst_monitor SOURCES ui/tst_monitor.cpp LIBS sentrel_ui sentrel_simserver)
sentrel_add_test(NAME tst_players SOURCES ui/tst_players.cpp LIBS sentrel_ui)

# sentrel-cli query and quakestat read the same players off the practice server.
sentrel_add_test(NAME tst_monitor_qstat SOURCES net/tst_monitor_qstat.cpp LIBS sentrel_simserver)
target_compile_definitions(tst_monitor_qstat PRIVATE SENTREL_CLI="$<TARGET_FILE:sentrel-cli>")
add_dependencies(tst_monitor_qstat sentrel-cli)
