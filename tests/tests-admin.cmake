# Player administration: the broadcast, its text rules and what the practice server in
# this process receives; the banlist model.
sentrel_add_test(NAME tst_broadcast SOURCES net/tst_broadcast.cpp LIBS sentrel_simserver)
sentrel_add_test(NAME tst_banlistmodel SOURCES unit/tst_banlistmodel.cpp LIBS sentrel_core)
sentrel_add_test(NAME tst_playeractions SOURCES net/tst_playeractions.cpp LIBS sentrel_simserver)
sentrel_add_test(NAME tst_playermenu SOURCES ui/tst_playermenu.cpp LIBS sentrel_ui sentrel_simserver)
# The banlist's Remove lifts the address that was right-clicked.
sentrel_add_test(NAME tst_banlistmenu SOURCES ui/tst_banlistmenu.cpp LIBS sentrel_ui sentrel_simserver)
# Every item of the player menu and the countdown's cancel, in the window against the
# practice server.
sentrel_add_test(NAME tst_playermenu_server SOURCES ui/tst_playermenu_server.cpp
    support/stallmeter.h LIBS sentrel_ui sentrel_simserver)
# The record of player actions: its file, schema, filters and notes, the actions that wait
# for it and their journal; what the player actions leave in it; sentrel-cli history.
sentrel_add_test(NAME tst_banrecord SOURCES unit/tst_banrecord.cpp LIBS sentrel_core)
sentrel_add_test(NAME tst_cli_history SOURCES unit/tst_cli_history.cpp LIBS sentrel_core)
target_compile_definitions(tst_cli_history PRIVATE SENTREL_CLI="$<TARGET_FILE:sentrel-cli>")
add_dependencies(tst_cli_history sentrel-cli)
sentrel_add_test(NAME tst_banrecordwindow SOURCES ui/tst_banrecordwindow.cpp
    LIBS sentrel_ui sentrel_simserver)
sentrel_add_test(NAME tst_recordedactions SOURCES net/tst_recordedactions.cpp
    LIBS sentrel_simserver)
# Auto messages: the schedule, the message file and the minute timer; the window and the
# schedule against the practice server in this process.
sentrel_add_test(NAME tst_automsg SOURCES unit/tst_automsg.cpp LIBS sentrel_core)
sentrel_add_test(NAME tst_automsg_ui SOURCES ui/tst_automsg_ui.cpp LIBS sentrel_ui sentrel_simserver)
