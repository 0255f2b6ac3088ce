sentrel_fuzz_target(fuzz_record_reader ${CMAKE_CURRENT_LIST_DIR}/fuzz_record_reader.cpp
    ${SRC}/storage/recordformat.cpp ${SRC}/util/cp1252.cpp)
