sentrel_add_test(NAME tst_record SOURCES unit/tst_record.cpp LIBS sentrel_core)
sentrel_add_test(NAME tst_profile SOURCES unit/tst_profile.cpp LIBS sentrel_core)
sentrel_add_test(NAME tst_profilelist SOURCES unit/tst_profilelist.cpp LIBS sentrel_core)
sentrel_add_test(NAME tst_appsettings SOURCES unit/tst_appsettings.cpp LIBS sentrel_core)
