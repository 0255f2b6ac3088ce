sentrel_add_test(NAME tst_record SOURCES unit/tst_record.cpp LIBS sentrel_core)
