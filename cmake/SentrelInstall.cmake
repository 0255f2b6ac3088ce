# What `cmake --install` puts where, and the Debian package CPack builds from it
# (./package.sh). The three programs go to bin/, the menu entry, icon and AppStream
# metainfo to share/, the user guide (which "Help File" opens), the licence and the
# changelog to share/doc/sentrel/, one manual page per program to share/man/man1/.

set(SENTREL_MAINTAINER "VARN Sentrel maintainers <maintainers@users.noreply.c-seed-7838d3d2.example>")
set(SENTREL_PACKAGING ${CMAKE_CURRENT_SOURCE_DIR}/packaging)

install(TARGETS sentrel sentrel-cli sentrel-simserver RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${SENTREL_PACKAGING}/sentrel.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${SENTREL_PACKAGING}/sentrel.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 48 256)
    install(FILES ${SENTREL_PACKAGING}/sentrel-${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        RENAME sentrel.png)
endforeach()
configure_file(${SENTREL_PACKAGING}/sentrel.metainfo.xml.in
    ${CMAKE_CURRENT_BINARY_DIR}/packaging/sentrel.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/sentrel.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/src/ui/resources/readme.txt
              ${CMAKE_CURRENT_SOURCE_DIR}/src/ui/resources/readme.rtf
              ${SENTREL_PACKAGING}/copyright
    DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Manual pages and the changelog are compressed without a time stamp (the same bytes on
# every build), as Debian expects.
find_program(SENTREL_GZIP gzip)
if(SENTREL_GZIP)
    configure_file(${SENTREL_PACKAGING}/changelog.in
        ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog @ONLY)
    set(compressed ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz)
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog)
    foreach(page sentrel sentrel-cli sentrel-simserver)
        list(APPEND sources ${SENTREL_PACKAGING}/${page}.1)
        list(APPEND compressed ${CMAKE_CURRENT_BINARY_DIR}/packaging/${page}.1.gz)
    endforeach()
    foreach(source output IN ZIP_LISTS sources compressed)
        add_custom_command(OUTPUT ${output}
            COMMAND ${SENTREL_GZIP} -9 -n -c ${source} > ${output}
            DEPENDS ${source}
            VERBATIM)
    endforeach()
    add_custom_target(sentrel_compressed_docs ALL DEPENDS ${compressed})
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
    foreach(page sentrel sentrel-cli sentrel-simserver)
        install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/${page}.1.gz
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endforeach()
else()
    foreach(page sentrel sentrel-cli sentrel-simserver)
        install(FILES ${SENTREL_PACKAGING}/${page}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endforeach()
endif()

# The Debian package. Its dependencies are read from the binaries by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sentrel)
set(CPACK_PACKAGE_VENDOR "VARN Sentrel maintainers")
set(CPACK_PACKAGE_CONTACT "${SENTREL_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SENTREL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its SQLite driver as a plugin, which dpkg-shlibdeps cannot see in the binaries;
# without it the record of player actions stays unavailable.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite")
# The first line is the synopsis; CPack indents the rest and marks the empty line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"watch and control a Battlefield 1942 dedicated server
VARN Sentrel is for the administrator of a Battlefield 1942 dedicated server
who watches and controls that server from another machine over the server's
remote console and status query: a live player roster; warn, kick and ban with
reasons announced to all players; the banlist; maps and pause; the server's
settings; broadcasts; one profile per server.

The package also holds sentrel-cli, a command-line client for scripts, and
sentrel-simserver, a practice server to try the program against.")
include(CPack)
