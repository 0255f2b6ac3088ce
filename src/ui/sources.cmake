# The windows: the main window, its tabs, the status banner, the widgets they are built
# from, and the dialogs and desktop seams on the real desktop.
target_sources(sentrel_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/actionbutton.cpp ${CMAKE_CURRENT_LIST_DIR}/actionbutton.h
    ${CMAKE_CURRENT_LIST_DIR}/admintab.cpp ${CMAKE_CURRENT_LIST_DIR}/admintab.h
    ${CMAKE_CURRENT_LIST_DIR}/anilabel.cpp ${CMAKE_CURRENT_LIST_DIR}/anilabel.h
    ${CMAKE_CURRENT_LIST_DIR}/application.cpp ${CMAKE_CURRENT_LIST_DIR}/application.h
    ${CMAKE_CURRENT_LIST_DIR}/automsgwindow.cpp ${CMAKE_CURRENT_LIST_DIR}/automsgwindow.h
    ${CMAKE_CURRENT_LIST_DIR}/artwork.cpp ${CMAKE_CURRENT_LIST_DIR}/artwork.h
    ${CMAKE_CURRENT_LIST_DIR}/banner.cpp ${CMAKE_CURRENT_LIST_DIR}/banner.h
    ${CMAKE_CURRENT_LIST_DIR}/colors.cpp ${CMAKE_CURRENT_LIST_DIR}/colors.h
    ${CMAKE_CURRENT_LIST_DIR}/consolepanel.cpp ${CMAKE_CURRENT_LIST_DIR}/consolepanel.h
    ${CMAKE_CURRENT_LIST_DIR}/filelistbox.cpp ${CMAKE_CURRENT_LIST_DIR}/filelistbox.h
    ${CMAKE_CURRENT_LIST_DIR}/fonts.cpp ${CMAKE_CURRENT_LIST_DIR}/fonts.h
    ${CMAKE_CURRENT_LIST_DIR}/form1.cpp ${CMAKE_CURRENT_LIST_DIR}/form1.h
    ${CMAKE_CURRENT_LIST_DIR}/gamelauncher.cpp ${CMAKE_CURRENT_LIST_DIR}/gamelauncher.h
    ${CMAKE_CURRENT_LIST_DIR}/imagelist.cpp ${CMAKE_CURRENT_LIST_DIR}/imagelist.h
    ${CMAKE_CURRENT_LIST_DIR}/layout.h
    ${CMAKE_CURRENT_LIST_DIR}/mapcontrols.cpp ${CMAKE_CURRENT_LIST_DIR}/mapcontrols.h
    ${CMAKE_CURRENT_LIST_DIR}/mapstab.cpp ${CMAKE_CURRENT_LIST_DIR}/mapstab.h
    ${CMAKE_CURRENT_LIST_DIR}/monitorsession.cpp ${CMAKE_CURRENT_LIST_DIR}/monitorsession.h
    ${CMAKE_CURRENT_LIST_DIR}/optionstab.cpp ${CMAKE_CURRENT_LIST_DIR}/optionstab.h
    ${CMAKE_CURRENT_LIST_DIR}/settingsdelegate.cpp ${CMAKE_CURRENT_LIST_DIR}/settingsdelegate.h
    ${CMAKE_CURRENT_LIST_DIR}/settingseditor.cpp ${CMAKE_CURRENT_LIST_DIR}/settingseditor.h
    ${CMAKE_CURRENT_LIST_DIR}/settingsgridmodel.cpp ${CMAKE_CURRENT_LIST_DIR}/settingsgridmodel.h
    ${CMAKE_CURRENT_LIST_DIR}/picturebox.cpp ${CMAKE_CURRENT_LIST_DIR}/picturebox.h
    ${CMAKE_CURRENT_LIST_DIR}/playercounts.cpp ${CMAKE_CURRENT_LIST_DIR}/playercounts.h
    ${CMAKE_CURRENT_LIST_DIR}/playerdisplay.cpp ${CMAKE_CURRENT_LIST_DIR}/playerdisplay.h
    ${CMAKE_CURRENT_LIST_DIR}/playerstab.cpp ${CMAKE_CURRENT_LIST_DIR}/playerstab.h
    ${CMAKE_CURRENT_LIST_DIR}/playermenu.cpp ${CMAKE_CURRENT_LIST_DIR}/playermenu.h
    ${CMAKE_CURRENT_LIST_DIR}/banlistmenu.cpp ${CMAKE_CURRENT_LIST_DIR}/banlistmenu.h
    ${CMAKE_CURRENT_LIST_DIR}/tabindex.h
    ${CMAKE_CURRENT_LIST_DIR}/systemdesktop.cpp ${CMAKE_CURRENT_LIST_DIR}/systemdesktop.h
    ${CMAKE_CURRENT_LIST_DIR}/tabbutton.cpp ${CMAKE_CURRENT_LIST_DIR}/tabbutton.h
    ${CMAKE_CURRENT_LIST_DIR}/textbox.cpp ${CMAKE_CURRENT_LIST_DIR}/textbox.h
    ${CMAKE_CURRENT_LIST_DIR}/twips.cpp ${CMAKE_CURRENT_LIST_DIR}/twips.h
    ${CMAKE_CURRENT_LIST_DIR}/widgetdialogs.cpp ${CMAKE_CURRENT_LIST_DIR}/widgetdialogs.h
    ${CMAKE_CURRENT_LIST_DIR}/widgets.cpp ${CMAKE_CURRENT_LIST_DIR}/widgets.h
    ${CMAKE_CURRENT_LIST_DIR}/wineregistry.cpp ${CMAKE_CURRENT_LIST_DIR}/wineregistry.h
)
