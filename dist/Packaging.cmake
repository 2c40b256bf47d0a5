# The Debian package, made by CPack from the install rules (scripts/package.sh).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dropminer)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${DROPMINER_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "collect NPC loot tables as SQL rows for a droplist table")
# The long description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Dropminer visits the NPC pages of a game-database web site, one pasted
address at a time or a whole list of NPC entries on a timer, and cuts each
page's loot table out of the data embedded in it. Every loot item becomes a
VALUES row of an SQL INSERT for a game server's droplist table; rows that do
not fit the table's columns and pages that fail are kept as comment lines,
so the script always runs.
.
Besides its window, a batch mode runs the same walk without a display and
writes the script to standard output or a file, for shell scripts, cron
jobs and CI pipelines.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Runtime dependencies come from the libraries the program links, through
# dpkg-shlibdeps, never from a list kept by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own texts (the standard dialogs' buttons, the web view's menu) come in
# Russian from Qt's translations; without them they stay English.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
include(CPack)
