sentrel_fuzz_target(fuzz_journal ${CMAKE_CURRENT_LIST_DIR}/fuzz_journal.cpp
    ${SRC}/record/recordjournal.cpp ${SRC}/record/historyquery.cpp)
