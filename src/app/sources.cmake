# The program: main.cpp only. The help files go next to it for the build tree; an
# installation puts them under share/doc (see cmake/SentrelInstall.cmake).
add_executable(sentrel ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(sentrel PRIVATE sentrel_ui)
target_compile_definitions(sentrel PRIVATE SENTREL_VERSION="${PROJECT_VERSION}")
set_target_properties(sentrel PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/src/app
    WIN32_EXECUTABLE ON)
foreach(help readme.txt readme.rtf)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/../ui/resources/${help}
        ${CMAKE_BINARY_DIR}/src/app/${help} COPYONLY)
endforeach()
