sentrel_fuzz_target(fuzz_wineregistry ${CMAKE_CURRENT_LIST_DIR}/fuzz_wineregistry.cpp
    ${SRC}/ui/wineregistry.cpp)
