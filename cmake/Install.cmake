# SPDX-License-Identifier: GPL-3.0-or-later
# cmake --install lays out a complete program folder at the prefix: the program finds its folders (ini, csv,
# setup, languages) beside its executable, so the prefix is the program folder itself and must stay writable by
# its user. The default is therefore a per-user folder; choose another with
#   cmake --install <build> --prefix <folder>     or     -DCMAKE_INSTALL_PREFIX=<folder> when configuring.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
    set(CMAKE_INSTALL_PREFIX "$ENV{HOME}/.local/share/vitrack" CACHE PATH "The program folder to install into" FORCE)
endif()

install(TARGETS vitrack RUNTIME DESTINATION .)
# The download module beside the executable, where the program opens it when a download starts.
install(TARGETS vitrack_download LIBRARY DESTINATION .)
# Translations belong to the program: an update brings the newest.
install(FILES
    ${PROJECT_SOURCE_DIR}/data/languages/vitrack.de.po
    ${PROJECT_SOURCE_DIR}/data/languages/vitrack.en.po
    DESTINATION languages)
install(CODE "set(VITRACK_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")")
# The icons rendered when the program was built (data/CMakeLists.txt).
install(CODE "set(VITRACK_ICON_DIR \"${PROJECT_BINARY_DIR}/data/icons\")")
install(CODE "set(VITRACK_ICON_SIZES \"${VITRACK_ICON_SIZES}\")")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/InstallProgramFolder.cmake)
