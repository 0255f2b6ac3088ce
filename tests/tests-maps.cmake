# Map list and map commands.
sentrel_add_test(NAME tst_maplistmodel SOURCES unit/tst_maplistmodel.cpp LIBS sentrel_core)
sentrel_add_test(NAME tst_mapcommands SOURCES unit/tst_mapcommands.cpp LIBS sentrel_core)
# The map buttons, the pause toggle and the console panel against the practice server.
sentrel_add_test(NAME tst_maps SOURCES ui/tst_maps.cpp LIBS sentrel_ui sentrel_simserver)
