# Two Debian packages, made by CPack from the install rules' components
# (scripts/package.sh):
#   dropminer-cli  (component cli)     batch mode: /usr/bin/dropminer, the demo's
#                                      page server, the manual page, examples
#   dropminer      (component window)  the window program, the web view's
#                                      engine, the desktop entry, icons, metadata
# dropminer depends on dropminer-cli of the same version. Each package's
# dependencies come from the libraries its own files link, through
# dpkg-shlibdeps, never from a list kept by hand: dropminer-cli's are Qt Core,
# libcurl and what those need.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dropminer)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${DROPMINER_MAINTAINER}")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli window)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENT_WINDOW_DEPENDS cli)

set(CPACK_DEBIAN_CLI_PACKAGE_NAME dropminer-cli)
set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME dropminer)
# The summary is the description's first line; CPack takes the component's.
set(CPACK_COMPONENT_CLI_DESCRIPTION
    "collect NPC loot tables as SQL rows, from a shell or a timer
Dropminer walks the NPC pages of a game-database web site and cuts each
page's loot table out of the data embedded in it. Every loot item becomes a
VALUES row of an SQL INSERT for a game server's droplist table; rows that do
not fit the table's columns and pages that fail are kept as comment lines,
so the script always runs.
.
This package holds batch mode: the walk of a list of NPC entries without a
display, writing the script to standard output or a file, for shell scripts,
cron jobs, systemd timers and CI pipelines. It needs no desktop library.
The window is in the package dropminer.")
set(CPACK_COMPONENT_WINDOW_DESCRIPTION
    "collect NPC loot tables as SQL rows, in a window
Dropminer walks the NPC pages of a game-database web site and cuts each
page's loot table out of the data embedded in it. Every loot item becomes a
VALUES row of an SQL INSERT for a game server's droplist table; rows that do
not fit the table's columns and pages that fail are kept as comment lines,
so the script always runs.
.
This package holds the window: paste a page address or walk a list on a
timer, see each page's facts beside the SQL list, and copy or save the
script. Batch mode comes with the package dropminer-cli.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own texts (the standard dialogs' buttons, the web view's menu) come in
# Russian from Qt's translations; without them they stay English.
set(CPACK_DEBIAN_WINDOW_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
include(CPack)
