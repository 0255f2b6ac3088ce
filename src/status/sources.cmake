target_sources(sentrel_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/datagram.cpp ${CMAKE_CURRENT_LIST_DIR}/datagram.h
    ${CMAKE_CURRENT_LIST_DIR}/serverstatus.cpp ${CMAKE_CURRENT_LIST_DIR}/serverstatus.h
    ${CMAKE_CURRENT_LIST_DIR}/roster.cpp ${CMAKE_CURRENT_LIST_DIR}/roster.h
    ${CMAKE_CURRENT_LIST_DIR}/playersreply.cpp ${CMAKE_CURRENT_LIST_DIR}/playersreply.h
    ${CMAKE_CURRENT_LIST_DIR}/listplayers.cpp ${CMAKE_CURRENT_LIST_DIR}/listplayers.h
    ${CMAKE_CURRENT_LIST_DIR}/addresslookup.cpp ${CMAKE_CURRENT_LIST_DIR}/addresslookup.h
    ${CMAKE_CURRENT_LIST_DIR}/querysocket.cpp ${CMAKE_CURRENT_LIST_DIR}/querysocket.h
    ${CMAKE_CURRENT_LIST_DIR}/statusquery.cpp ${CMAKE_CURRENT_LIST_DIR}/statusquery.h
    ${CMAKE_CURRENT_LIST_DIR}/rostertablemodel.cpp ${CMAKE_CURRENT_LIST_DIR}/rostertablemodel.h
)
