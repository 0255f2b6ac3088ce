target_sources(sentrel_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/wire.cpp ${CMAKE_CURRENT_LIST_DIR}/wire.h
    ${CMAKE_CURRENT_LIST_DIR}/bfcp.cpp ${CMAKE_CURRENT_LIST_DIR}/bfcp.h
)
