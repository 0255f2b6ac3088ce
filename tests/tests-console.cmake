sentrel_add_test(NAME tst_strutil SOURCES unit/tst_strutil.cpp LIBS sentrel_core)
sentrel_add_test(NAME tst_wire SOURCES unit/tst_wire.cpp LIBS sentrel_core)
sentrel_add_test(NAME tst_bfcp SOURCES net/tst_bfcp.cpp LIBS sentrel_core)
