# Offscreen tests of the Options tab and of the profiles as the main window uses them.
sentrel_add_test(NAME tst_options SOURCES ui/tst_options.cpp ui/tst_options_fixture.h
    LIBS sentrel_ui)
sentrel_add_test(NAME tst_profiles_ui SOURCES ui/tst_profiles_ui.cpp ui/tst_options_fixture.h
    LIBS sentrel_ui)
