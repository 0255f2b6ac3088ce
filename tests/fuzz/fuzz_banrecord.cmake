sentrel_fuzz_target(fuzz_banrecord ${CMAKE_CURRENT_LIST_DIR}/fuzz_banrecord.cpp
    ${SRC}/record/historyquery.cpp)
