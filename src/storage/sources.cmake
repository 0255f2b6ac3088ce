# The text record format and the safe reading and writing of the program's stored files,
# shared by the profiles, the application settings and the auto messages.
target_sources(sentrel_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/recordformat.cpp ${CMAKE_CURRENT_LIST_DIR}/recordformat.h
    ${CMAKE_CURRENT_LIST_DIR}/storedfile.cpp ${CMAKE_CURRENT_LIST_DIR}/storedfile.h
)
