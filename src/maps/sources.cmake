target_sources(sentrel_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/mapcommands.cpp ${CMAKE_CURRENT_LIST_DIR}/mapcommands.h
    ${CMAKE_CURRENT_LIST_DIR}/maplistmodel.cpp ${CMAKE_CURRENT_LIST_DIR}/maplistmodel.h
)
