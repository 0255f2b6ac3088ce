target_sources(sentrel_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/profilename.cpp ${CMAKE_CURRENT_LIST_DIR}/profilename.h
    ${CMAKE_CURRENT_LIST_DIR}/profile.cpp ${CMAKE_CURRENT_LIST_DIR}/profile.h
    ${CMAKE_CURRENT_LIST_DIR}/profilelist.cpp ${CMAKE_CURRENT_LIST_DIR}/profilelist.h
    ${CMAKE_CURRENT_LIST_DIR}/appsettings.cpp ${CMAKE_CURRENT_LIST_DIR}/appsettings.h
    ${CMAKE_CURRENT_LIST_DIR}/optionsrules.cpp ${CMAKE_CURRENT_LIST_DIR}/optionsrules.h
)
