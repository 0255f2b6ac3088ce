# sentrel_add_test(NAME <name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>]
#                  [POSTGRES])
# One QtTest executable per area, registered with ctest. Widgets never need a display.
# POSTGRES: the test runs against the throw-away PostgreSQL cluster of the fixture below
# (label postgres) and reads how to reach it with tests/support/pgtestcluster.h.
function(sentrel_add_test)
    cmake_parse_arguments(T "POSTGRES" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test sentrel_testsupport ${T_LIBS})
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set(environment "QT_QPA_PLATFORM=offscreen")
    if(T_POSTGRES)
        sentrel_postgres_fixture()
        list(APPEND T_LABELS postgres)
        # libpq's own messages untranslated, as the tests expect them.
        list(APPEND environment "SENTREL_TEST_PG_ENV=${SENTREL_PG_STATE}/cluster.env"
            "LC_ALL=C.UTF-8" "LANGUAGE=")
        # Skipped as a whole (no server installed) shows as skipped, not as passed.
        set_tests_properties(${T_NAME} PROPERTIES FIXTURES_REQUIRED postgres
            SKIP_REGULAR_EXPRESSION "SKIP   : [^\n]*::initTestCase\\(\\)")
    endif()
    set_tests_properties(${T_NAME} PROPERTIES
        ENVIRONMENT "${environment}"
        TIMEOUT 120)
    if(T_LABELS)
        set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
    endif()
endfunction()

# The folder of the build tree where the fixture keeps the cluster's connection facts; the
# cluster itself lives in a folder under /tmp, which the server's user can reach.
set(SENTREL_PG_STATE ${CMAKE_BINARY_DIR}/pg-test)

# Two tests that start a PostgreSQL cluster before the first test declared with POSTGRES
# and stop it after the last one, also when tests fail; ctest -R or -L brings them along.
# The start is skipped (and the tests then skip themselves) when no server is installed.
function(sentrel_postgres_fixture)
    get_property(defined GLOBAL PROPERTY SENTREL_POSTGRES_FIXTURE)
    if(defined)
        return()
    endif()
    set_property(GLOBAL PROPERTY SENTREL_POSTGRES_FIXTURE ON)
    set(script ${PROJECT_SOURCE_DIR}/scripts/pg-test-cluster.sh)
    add_test(NAME postgres_start COMMAND ${script} start ${SENTREL_PG_STATE})
    set_tests_properties(postgres_start PROPERTIES
        FIXTURES_SETUP postgres SKIP_RETURN_CODE 77 TIMEOUT 120 LABELS postgres)
    add_test(NAME postgres_stop COMMAND ${script} stop ${SENTREL_PG_STATE})
    set_tests_properties(postgres_stop PROPERTIES
        FIXTURES_CLEANUP postgres TIMEOUT 60 LABELS postgres)
endfunction()
