# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DPREFIX=<program folder> -P UninstallProgramFolder.cmake
# Removes what an install put there that belongs to the program: the executable and its download module, the
# shipped translations, the menu entry (also under its earlier name), the metainfo and the icons. The user's boards,
# bestiaries, settings and own translations stay.
if(NOT PREFIX)
    message(FATAL_ERROR "PREFIX is not set")
endif()
if(DEFINED ENV{XDG_DATA_HOME} AND NOT "$ENV{XDG_DATA_HOME}" STREQUAL "")
    set(data_home "$ENV{XDG_DATA_HOME}")
else()
    set(data_home "$ENV{HOME}/.local/share")
endif()
file(GLOB icons "${data_home}/icons/hicolor/*x*/apps/vitrack.png")
foreach(path IN ITEMS
        "${PREFIX}/vitrack"
        "${PREFIX}/vitrack-download.so"
        "${PREFIX}/languages/vitrack.de.po"
        "${PREFIX}/languages/vitrack.en.po"
        "${data_home}/applications/io.github.vitrack.Vitrack.desktop"
        "${data_home}/applications/vitrack.desktop"
        "${data_home}/metainfo/io.github.vitrack.Vitrack.metainfo.xml"
        "${data_home}/icons/hicolor/scalable/apps/vitrack.svg"
        ${icons})
    if(EXISTS "${path}" OR IS_SYMLINK "${path}")
        message(STATUS "Removing ${path}")
        file(REMOVE "${path}")
    endif()
endforeach()
# An emptied folder goes too; one that holds anything of the user's stays.
foreach(dir IN ITEMS "${PREFIX}/languages" "${PREFIX}")
    file(GLOB left "${dir}/*")
    if(IS_DIRECTORY "${dir}" AND NOT left)
        file(REMOVE_RECURSE "${dir}")
    endif()
endforeach()
