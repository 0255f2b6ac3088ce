sentrel_fuzz_target(fuzz_banlist ${CMAKE_CURRENT_LIST_DIR}/fuzz_banlist.cpp
    ${SRC}/settings/retrieval.cpp ${SRC}/settings/settingsvalues.cpp
    ${SRC}/settings/catalogue.cpp ${SRC}/settings/valuerules.cpp
    ${SRC}/settings/pendingchanges.cpp ${SRC}/status/datagram.cpp
    ${SRC}/admin/banlistmodel.cpp ${SRC}/admin/addressform.cpp
    ${SRC}/util/strutil.cpp ${SRC}/util/cp1252.cpp)
