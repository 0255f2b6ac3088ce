# Offscreen widget tests of the main window, its banner and the game launcher.
sentrel_add_test(NAME tst_banner SOURCES ui/tst_banner.cpp LIBS sentrel_ui)
sentrel_add_test(NAME tst_form1 SOURCES ui/tst_form1.cpp LIBS sentrel_ui)
sentrel_add_test(NAME tst_gamelauncher SOURCES ui/tst_gamelauncher.cpp LIBS sentrel_ui)

# Not a test: writes a picture of each tab, for looking at the layout by eye.
#   sentrel_screenshots <folder>    (QT_SCALE_FACTOR=2 for the doubled scale)
add_executable(sentrel_screenshots ui/screenshots.cpp)
target_link_libraries(sentrel_screenshots PRIVATE sentrel_ui sentrel_testsupport)

# Every practice-server fault crossed with every action of the window.
sentrel_add_test(NAME tst_faultmatrix SOURCES ui/tst_faultmatrix.cpp support/stallmeter.h
    LIBS sentrel_ui sentrel_simserver)
# Some 300 windows, each against its own server: more than the usual limit on a busy
# machine or under the sanitizers.
set_tests_properties(tst_faultmatrix PROPERTIES TIMEOUT 300)

# A whole session as an administrator lives it, from the first start to the close.
sentrel_add_test(NAME tst_endtoend SOURCES ui/tst_endtoend.cpp ui/tst_options_fixture.h
    support/stallmeter.h LIBS sentrel_ui sentrel_simserver)
