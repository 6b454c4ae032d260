# Installs the panel as a CMake package: headers, the static libraries
# `panneau-core` (Qt Core and Gui), `panneau-platform` and `panneau` (Qt
# Widgets), and a config file, so that another project can
#   find_package(Panneau REQUIRED)
#   target_link_libraries(app PRIVATE Panneau::panneau)
# or, without Qt Widgets, find_package(Panneau REQUIRED COMPONENTS Quick).

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(PANNEAU_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/Panneau"
    CACHE STRING "Where the Panneau package config is installed, relative to the prefix")

# Every public header lives under one directory named after the package,
# <prefix>/include/panneau, and is included as <panneau/name.h>; the
# include path is <prefix>/include alone, so none of them can shadow a
# consumer's own header of the same name. Only what a program that uses
# the widget, the sign, the marquee, the fonts, pictures or recordings
# includes is installed, with the headers those include in turn; the
# layer's forms and controls, its heap and the hosts' plumbing stay in
# the tree.
set(PANNEAU_CORE_HEADERS
  boarddriver bytematrix canvas color dotanimation dotfont exceptions gifwriter imagematrix marquee matrixboard
  panelface paneldefaults panelgeometry panelimage panelrenderer panelstate scrolldirection sign signeffect
  signmessage textdirection valuecolors)
set(PANNEAU_PLATFORM_HEADERS component control cursorshape draghost events graphiccontrol)
list(TRANSFORM PANNEAU_CORE_HEADERS PREPEND "${PROJECT_SOURCE_DIR}/core/include/panneau/")
list(TRANSFORM PANNEAU_PLATFORM_HEADERS PREPEND "${PROJECT_SOURCE_DIR}/platform/include/panneau/")
list(TRANSFORM PANNEAU_CORE_HEADERS APPEND ".h")
list(TRANSFORM PANNEAU_PLATFORM_HEADERS APPEND ".h")
install(FILES ${PANNEAU_CORE_HEADERS} ${PANNEAU_PLATFORM_HEADERS}
              "${PROJECT_SOURCE_DIR}/panel/include/panneau/panneau.h"
        DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/panneau")

# "libplatform.a" would be a poor name in a shared library directory.
set_target_properties(platform PROPERTIES OUTPUT_NAME panneau-platform)

# Two exports, so that a program without Qt Widgets can take the core
# alone: the widget's targets need Qt Widgets to be found.
install(TARGETS panneaucore
        EXPORT PanneauCoreTargets
        ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}")
install(EXPORT PanneauCoreTargets
        NAMESPACE Panneau::
        DESTINATION "${PANNEAU_INSTALL_CMAKEDIR}")

install(TARGETS platform panneau
        EXPORT PanneauTargets
        ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}"
        LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}")
install(EXPORT PanneauTargets
        NAMESPACE Panneau::
        DESTINATION "${PANNEAU_INSTALL_CMAKEDIR}")

configure_package_config_file(
  "${CMAKE_CURRENT_LIST_DIR}/PanneauConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/PanneauConfig.cmake"
  INSTALL_DESTINATION "${PANNEAU_INSTALL_CMAKEDIR}")
write_basic_package_version_file(
  "${PROJECT_BINARY_DIR}/PanneauConfigVersion.cmake"
  VERSION "${PROJECT_VERSION}"
  COMPATIBILITY SameMajorVersion)
install(FILES
  "${PROJECT_BINARY_DIR}/PanneauConfig.cmake"
  "${PROJECT_BINARY_DIR}/PanneauConfigVersion.cmake"
  DESTINATION "${PANNEAU_INSTALL_CMAKEDIR}")
