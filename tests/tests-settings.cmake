# Server settings: the catalogue and value rules, the values and pending changes, the
# retrieval and apply replies, and the same rules against the practice server.
sentrel_add_test(NAME tst_settings_rules SOURCES unit/tst_settings_rules.cpp LIBS sentrel_core)

sentrel_add_test(NAME tst_settings_state SOURCES unit/tst_settings_state.cpp LIBS sentrel_core)
target_compile_definitions(tst_settings_state PRIVATE
    SENTREL_CAPTURES="${CMAKE_CURRENT_LIST_DIR}/data/captures")

sentrel_add_test(NAME tst_settings_sim SOURCES net/tst_settings_sim.cpp LIBS sentrel_simserver)

# The Admin Settings tab: the grid's editors offscreen, and the retrieval, Apply and
# Cancel against the practice server in this process.
sentrel_add_test(NAME tst_settingsui SOURCES ui/tst_settingsui.cpp LIBS sentrel_ui sentrel_simserver)
