target_sources(sentrel_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/recordformat.cpp ${CMAKE_CURRENT_LIST_DIR}/recordformat.h
    ${CMAKE_CURRENT_LIST_DIR}/storedfile.cpp ${CMAKE_CURRENT_LIST_DIR}/storedfile.h
)
