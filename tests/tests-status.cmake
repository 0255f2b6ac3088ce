# Status query, roster and address lookup. The captured replies of real servers in
# data/captures/ are read by the parsing tests.
set(SENTREL_CAPTURES "${CMAKE_CURRENT_SOURCE_DIR}/data/captures")

sentrel_add_test(NAME tst_status SOURCES unit/tst_status.cpp LIBS sentrel_core)
target_compile_definitions(tst_status PRIVATE SENTREL_CAPTURES="${SENTREL_CAPTURES}")

sentrel_add_test(NAME tst_roster SOURCES unit/tst_roster.cpp LIBS sentrel_core)
target_compile_definitions(tst_roster PRIVATE SENTREL_CAPTURES="${SENTREL_CAPTURES}")

sentrel_add_test(NAME tst_rostertable SOURCES unit/tst_rostertable.cpp LIBS sentrel_core)

sentrel_add_test(NAME tst_lookup SOURCES unit/tst_lookup.cpp LIBS sentrel_core)

sentrel_add_test(NAME tst_statusquery SOURCES net/tst_statusquery.cpp LIBS sentrel_core)
target_compile_definitions(tst_statusquery PRIVATE SENTREL_CAPTURES="${SENTREL_CAPTURES}")

sentrel_add_test(NAME tst_statusquery_lookup SOURCES net/tst_statusquery_lookup.cpp
    LIBS sentrel_core)

sentrel_add_test(NAME tst_statusquery_cli SOURCES net/tst_statusquery_cli.cpp
    LIBS sentrel_simserver)
target_compile_definitions(tst_statusquery_cli PRIVATE SENTREL_CLI="$<TARGET_FILE:sentrel-cli>")
add_dependencies(tst_statusquery_cli sentrel-cli)
