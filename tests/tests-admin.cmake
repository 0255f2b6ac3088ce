# Player administration: the broadcast, its text rules and what the practice server in
# this process receives; the banlist model.
sentrel_add_test(NAME tst_broadcast SOURCES net/tst_broadcast.cpp LIBS sentrel_simserver)
sentrel_add_test(NAME tst_banlistmodel SOURCES unit/tst_banlistmodel.cpp LIBS sentrel_core)
sentrel_add_test(NAME tst_playeractions SOURCES net/tst_playeractions.cpp LIBS sentrel_simserver)
sentrel_add_test(NAME tst_playermenu SOURCES ui/tst_playermenu.cpp LIBS sentrel_ui sentrel_simserver)
