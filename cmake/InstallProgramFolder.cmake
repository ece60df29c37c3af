# SPDX-License-Identifier: GPL-3.0-or-later
# Runs at install time (cmake --install). Lays out the program folder at the install prefix and, for a desktop,
# the menu entry, the icons and the software centres' metainfo under the user's XDG data folder.
#
# Expects: VITRACK_SOURCE_DIR (the source tree), VITRACK_ICON_DIR and VITRACK_ICON_SIZES (the PNG icons the build
# rendered, in <size>x<size>/vitrack.png). The prefix and DESTDIR are read as cmake --install sets them.
#
# A user's files are never overwritten: the sample board and bestiary are installed only when the program folder
# holds no board yet, and a bestiary of the same name that is already there stays as it is.

set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")

file(GLOB existing_boards "${prefix}/ini/*.ini")
if(existing_boards)
    message(STATUS "Keeping the boards in ${prefix}/ini")
else()
    file(GLOB sample_boards "${VITRACK_SOURCE_DIR}/data/ini/*.ini")
    file(INSTALL ${sample_boards} DESTINATION "${prefix}/ini")
    file(GLOB sample_bestiaries RELATIVE "${VITRACK_SOURCE_DIR}/data/csv" "${VITRACK_SOURCE_DIR}/data/csv/*.csv")
    foreach(name IN LISTS sample_bestiaries)
        if(NOT EXISTS "${prefix}/csv/${name}")
            file(INSTALL "${VITRACK_SOURCE_DIR}/data/csv/${name}" DESTINATION "${prefix}/csv")
        endif()
    endforeach()
endif()
# The program creates these itself; laying them out here shows a user where their files go.
file(MAKE_DIRECTORY "${prefix}/ini" "${prefix}/csv" "${prefix}/setup")

# The menu entry and icon follow the XDG base directories: $XDG_DATA_HOME, else ~/.local/share.
if(DEFINED ENV{XDG_DATA_HOME} AND NOT "$ENV{XDG_DATA_HOME}" STREQUAL "")
    set(data_home "$ENV{XDG_DATA_HOME}")
else()
    set(data_home "$ENV{HOME}/.local/share")
endif()
set(data_home "$ENV{DESTDIR}${data_home}")

# Exec takes a quoted path when it holds blanks; backslash, quote, dollar and backtick are escaped inside quotes.
set(exec "${CMAKE_INSTALL_PREFIX}/vitrack")
string(REGEX REPLACE "([\\\\\"`$])" "\\\\\\1" quoted "${exec}")
if(NOT quoted STREQUAL exec OR exec MATCHES "[ \t]")
    set(exec "\"${quoted}\"")
endif()
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")
set(VITRACK_DESKTOP_EXEC "${exec}")
# The menu entry and the metainfo carry the program's id, as software centres look them up.
set(id "io.github.vitrack.Vitrack")
configure_file("${VITRACK_SOURCE_DIR}/data/desktop/${id}.desktop.in" "${data_home}/applications/${id}.desktop" @ONLY)
message(STATUS "Installing: ${data_home}/applications/${id}.desktop")
# An earlier install named the menu entry after the program: one entry is enough.
if(EXISTS "${data_home}/applications/vitrack.desktop")
    message(STATUS "Removing the earlier menu entry ${data_home}/applications/vitrack.desktop")
    file(REMOVE "${data_home}/applications/vitrack.desktop")
endif()
file(INSTALL "${VITRACK_SOURCE_DIR}/data/metainfo/${id}.metainfo.xml" DESTINATION "${data_home}/metainfo")
file(INSTALL "${VITRACK_SOURCE_DIR}/data/pictures/vitrack.svg"
    DESTINATION "${data_home}/icons/hicolor/scalable/apps")
foreach(size IN LISTS VITRACK_ICON_SIZES)
    if(NOT EXISTS "${VITRACK_ICON_DIR}/${size}x${size}/vitrack.png")
        message(FATAL_ERROR "The icon of ${size} pixels was not rendered: build the program first")
    endif()
    file(INSTALL "${VITRACK_ICON_DIR}/${size}x${size}/vitrack.png"
        DESTINATION "${data_home}/icons/hicolor/${size}x${size}/apps")
endforeach()
