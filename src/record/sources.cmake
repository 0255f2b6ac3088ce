# The administrator's record of player actions: an SQLite file in the program's folder,
# written on a thread of its own, the actions that wait for it and their journal, and the
# history's filters for sentrel-cli.
target_sources(sentrel_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/banrecord.cpp ${CMAKE_CURRENT_LIST_DIR}/banrecord.h
    ${CMAKE_CURRENT_LIST_DIR}/banrecordstore.cpp ${CMAKE_CURRENT_LIST_DIR}/banrecordstore.h
    ${CMAKE_CURRENT_LIST_DIR}/historyquery.cpp ${CMAKE_CURRENT_LIST_DIR}/historyquery.h
    ${CMAKE_CURRENT_LIST_DIR}/recordjournal.cpp ${CMAKE_CURRENT_LIST_DIR}/recordjournal.h
    ${CMAKE_CURRENT_LIST_DIR}/recordoutbox.cpp ${CMAKE_CURRENT_LIST_DIR}/recordoutbox.h
)
target_link_libraries(sentrel_core PUBLIC Qt6::Sql)
