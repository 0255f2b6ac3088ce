sentrel_add_test(NAME tst_strutil SOURCES unit/tst_strutil.cpp LIBS sentrel_core)
sentrel_add_test(NAME tst_wire SOURCES unit/tst_wire.cpp LIBS sentrel_core)
sentrel_add_test(NAME tst_bfcp SOURCES net/tst_bfcp.cpp LIBS sentrel_core)
sentrel_add_test(NAME tst_cli_console SOURCES net/tst_cli_console.cpp LIBS sentrel_core)
target_compile_definitions(tst_cli_console PRIVATE SENTREL_CLI="$<TARGET_FILE:sentrel-cli>"
    SENTREL_VERSION="${PROJECT_VERSION}")
add_dependencies(tst_cli_console sentrel-cli)
