# Map list and map commands.
sentrel_add_test(NAME tst_maplistmodel SOURCES unit/tst_maplistmodel.cpp LIBS sentrel_core)
sentrel_add_test(NAME tst_mapcommands SOURCES unit/tst_mapcommands.cpp LIBS sentrel_core)
