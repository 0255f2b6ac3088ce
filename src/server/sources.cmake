# What the controllers of the monitored server share.
target_sources(sentrel_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/servercontext.cpp ${CMAKE_CURRENT_LIST_DIR}/servercontext.h
)
