target_sources(sentrel_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/automsgfile.cpp ${CMAKE_CURRENT_LIST_DIR}/automsgfile.h
    ${CMAKE_CURRENT_LIST_DIR}/automessages.cpp ${CMAKE_CURRENT_LIST_DIR}/automessages.h
    ${CMAKE_CURRENT_LIST_DIR}/schedule.cpp ${CMAKE_CURRENT_LIST_DIR}/schedule.h
    ${CMAKE_CURRENT_LIST_DIR}/scheduler.cpp ${CMAKE_CURRENT_LIST_DIR}/scheduler.h
)
