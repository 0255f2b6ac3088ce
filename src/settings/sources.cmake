target_sources(sentrel_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/catalogue.cpp ${CMAKE_CURRENT_LIST_DIR}/catalogue.h
    ${CMAKE_CURRENT_LIST_DIR}/valuerules.cpp ${CMAKE_CURRENT_LIST_DIR}/valuerules.h
    ${CMAKE_CURRENT_LIST_DIR}/pendingchanges.cpp ${CMAKE_CURRENT_LIST_DIR}/pendingchanges.h
    ${CMAKE_CURRENT_LIST_DIR}/settingsvalues.cpp ${CMAKE_CURRENT_LIST_DIR}/settingsvalues.h
    ${CMAKE_CURRENT_LIST_DIR}/retrieval.cpp ${CMAKE_CURRENT_LIST_DIR}/retrieval.h
    ${CMAKE_CURRENT_LIST_DIR}/apply.cpp ${CMAKE_CURRENT_LIST_DIR}/apply.h
    ${CMAKE_CURRENT_LIST_DIR}/roundcount.cpp ${CMAKE_CURRENT_LIST_DIR}/roundcount.h
    ${CMAKE_CURRENT_LIST_DIR}/rulesquery.cpp ${CMAKE_CURRENT_LIST_DIR}/rulesquery.h
)
