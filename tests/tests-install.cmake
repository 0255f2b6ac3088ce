# What an installation holds: the manual pages describe the options the programs take.
add_test(NAME man_options
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/install/man_options.sh $<TARGET_FILE:sentrel>
        $<TARGET_FILE:sentrel-cli> $<TARGET_FILE:sentrel-simserver>
        ${PROJECT_SOURCE_DIR}/packaging)
set_tests_properties(man_options PROPERTIES TIMEOUT 60)
