sentrel_fuzz_target(fuzz_rules ${CMAKE_CURRENT_LIST_DIR}/fuzz_rules.cpp
    ${SRC}/settings/roundcount.cpp ${SRC}/settings/settingsvalues.cpp
    ${SRC}/settings/catalogue.cpp ${SRC}/settings/valuerules.cpp
    ${SRC}/settings/pendingchanges.cpp ${SRC}/status/datagram.cpp
    ${SRC}/util/strutil.cpp ${SRC}/util/cp1252.cpp)
