# Player administration: the broadcast, its text rules and what the practice server in
# this process receives.
sentrel_add_test(NAME tst_broadcast SOURCES net/tst_broadcast.cpp LIBS sentrel_simserver)
