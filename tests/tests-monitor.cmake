# The monitoring session and the Players tab: the session against the practice server in
# this process, and the roster grid and player display offscreen.
sentrel_add_test(NAME tst_monitor SOURCES ui/tst_monitor.cpp LIBS sentrel_ui sentrel_simserver)
sentrel_add_test(NAME tst_players SOURCES ui/tst_players.cpp LIBS sentrel_ui)
