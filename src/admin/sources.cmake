target_sources(sentrel_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/broadcast.cpp ${CMAKE_CURRENT_LIST_DIR}/broadcast.h
    ${CMAKE_CURRENT_LIST_DIR}/actionrecord.h
    ${CMAKE_CURRENT_LIST_DIR}/banlistmodel.cpp ${CMAKE_CURRENT_LIST_DIR}/banlistmodel.h
    ${CMAKE_CURRENT_LIST_DIR}/addressform.cpp ${CMAKE_CURRENT_LIST_DIR}/addressform.h
    ${CMAKE_CURRENT_LIST_DIR}/playeractions.cpp ${CMAKE_CURRENT_LIST_DIR}/playeractions.h
)
