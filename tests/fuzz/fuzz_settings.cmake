sentrel_fuzz_target(fuzz_settings ${CMAKE_CURRENT_LIST_DIR}/fuzz_settings.cpp
    ${SRC}/settings/retrieval.cpp ${SRC}/settings/settingsvalues.cpp
    ${SRC}/settings/catalogue.cpp ${SRC}/settings/valuerules.cpp
    ${SRC}/settings/pendingchanges.cpp ${SRC}/status/datagram.cpp
    ${SRC}/util/strutil.cpp ${SRC}/util/cp1252.cpp)
