target_sources(sentrel_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/automsgfile.cpp ${CMAKE_CURRENT_LIST_DIR}/automsgfile.h
)
