# The practice server: its pure parts, the server on loopback sockets, the program with
# the project's console client, and the public query tool qstat against it.
sentrel_add_test(NAME tst_simlogic SOURCES net/tst_simlogic.cpp LIBS sentrel_simserver)
sentrel_add_test(NAME tst_simserver SOURCES net/tst_simserver.cpp LIBS sentrel_simserver)
sentrel_add_test(NAME tst_simprogram SOURCES net/tst_simprogram.cpp LIBS sentrel_simserver)
target_compile_definitions(tst_simprogram PRIVATE
    SENTREL_SIMSERVER="$<TARGET_FILE:sentrel-simserver>"
    SENTREL_CLI="$<TARGET_FILE:sentrel-cli>")
add_dependencies(tst_simprogram sentrel-simserver sentrel-cli)

# Skips (exit 77) only when quakestat is not installed; ./test.sh installs it.
add_test(NAME qstat_simserver
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/net/qstat_simserver.sh $<TARGET_FILE:sentrel-simserver>)
set_tests_properties(qstat_simserver PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
