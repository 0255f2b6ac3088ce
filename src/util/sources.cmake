target_sources(sentrel_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/strutil.cpp ${CMAKE_CURRENT_LIST_DIR}/strutil.h
    ${CMAKE_CURRENT_LIST_DIR}/cp1252.cpp ${CMAKE_CURRENT_LIST_DIR}/cp1252.h
    ${CMAKE_CURRENT_LIST_DIR}/clock.cpp ${CMAKE_CURRENT_LIST_DIR}/clock.h
    ${CMAKE_CURRENT_LIST_DIR}/dialogs.h ${CMAKE_CURRENT_LIST_DIR}/desktop.h
    ${CMAKE_CURRENT_LIST_DIR}/environment.h ${CMAKE_CURRENT_LIST_DIR}/statusbanner.h
    ${CMAKE_CURRENT_LIST_DIR}/consolelog.h ${CMAKE_CURRENT_LIST_DIR}/guarded.h
    ${CMAKE_CURRENT_LIST_DIR}/links.cpp ${CMAKE_CURRENT_LIST_DIR}/links.h
    ${CMAKE_CURRENT_LIST_DIR}/programfolder.cpp ${CMAKE_CURRENT_LIST_DIR}/programfolder.h
    ${CMAKE_CURRENT_LIST_DIR}/clocktimer.cpp ${CMAKE_CURRENT_LIST_DIR}/clocktimer.h
    ${CMAKE_CURRENT_LIST_DIR}/waitqueue.cpp ${CMAKE_CURRENT_LIST_DIR}/waitqueue.h
    ${CMAKE_CURRENT_LIST_DIR}/datafolder.cpp ${CMAKE_CURRENT_LIST_DIR}/datafolder.h
)
# An installed copy knows its bin folder (never a portable one) and finds the user
# guide relative to itself, wherever the installation was moved to.
file(RELATIVE_PATH SENTREL_BIN_TO_DOC ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DOCDIR})
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/datafolder.cpp PROPERTIES COMPILE_DEFINITIONS
    "SENTREL_INSTALL_BINDIR=\"${CMAKE_INSTALL_FULL_BINDIR}\";SENTREL_BIN_TO_DOC=\"${SENTREL_BIN_TO_DOC}\"")

# The maker's web address, for a packager to set; empty keeps the built-in placeholder,
# which is never broadcast to players.
set(SENTREL_MAKER_WEB_ADDRESS "" CACHE STRING "The maker's web address (https://...)")
if(SENTREL_MAKER_WEB_ADDRESS)
    set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/links.cpp APPEND PROPERTY
        COMPILE_DEFINITIONS "SENTREL_MAKER_WEB_ADDRESS=\"${SENTREL_MAKER_WEB_ADDRESS}\"")
endif()
