target_sources(sentrel_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/strutil.cpp ${CMAKE_CURRENT_LIST_DIR}/strutil.h
    ${CMAKE_CURRENT_LIST_DIR}/cp1252.cpp ${CMAKE_CURRENT_LIST_DIR}/cp1252.h
    ${CMAKE_CURRENT_LIST_DIR}/clock.cpp ${CMAKE_CURRENT_LIST_DIR}/clock.h
    ${CMAKE_CURRENT_LIST_DIR}/dialogs.h ${CMAKE_CURRENT_LIST_DIR}/desktop.h
    ${CMAKE_CURRENT_LIST_DIR}/environment.h ${CMAKE_CURRENT_LIST_DIR}/statusbanner.h
    ${CMAKE_CURRENT_LIST_DIR}/consolelog.h ${CMAKE_CURRENT_LIST_DIR}/guarded.h
    ${CMAKE_CURRENT_LIST_DIR}/links.h
    ${CMAKE_CURRENT_LIST_DIR}/waitqueue.cpp ${CMAKE_CURRENT_LIST_DIR}/waitqueue.h
)
