sentrel_fuzz_target(fuzz_automsg ${CMAKE_CURRENT_LIST_DIR}/fuzz_automsg.cpp
    ${SRC}/automsg/automsgfile.cpp ${SRC}/storage/recordformat.cpp
    ${SRC}/storage/storedfile.cpp ${SRC}/util/cp1252.cpp ${SRC}/util/links.cpp)
