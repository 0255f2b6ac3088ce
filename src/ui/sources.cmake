# The windows. Filled in as the main window is built.
target_sources(sentrel_ui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/placeholder.cpp)
