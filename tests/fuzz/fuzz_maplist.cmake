sentrel_fuzz_target(fuzz_maplist ${CMAKE_CURRENT_LIST_DIR}/fuzz_maplist.cpp
    ${SRC}/settings/retrieval.cpp ${SRC}/settings/settingsvalues.cpp
    ${SRC}/settings/catalogue.cpp ${SRC}/settings/valuerules.cpp
    ${SRC}/settings/pendingchanges.cpp ${SRC}/status/datagram.cpp
    ${SRC}/maps/maplistmodel.cpp ${SRC}/maps/mapcommands.cpp
    ${SRC}/util/strutil.cpp ${SRC}/util/cp1252.cpp)
