sentrel_fuzz_target(fuzz_datagram ${CMAKE_CURRENT_LIST_DIR}/fuzz_datagram.cpp
    ${SRC}/status/datagram.cpp ${SRC}/status/serverstatus.cpp ${SRC}/status/roster.cpp
    ${SRC}/status/playersreply.cpp ${SRC}/status/listplayers.cpp ${SRC}/util/cp1252.cpp)
