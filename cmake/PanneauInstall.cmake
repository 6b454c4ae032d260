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
# consumer's own header of the same name.
install(DIRECTORY "${PROJECT_SOURCE_DIR}/core/include/panneau"
                  "${PROJECT_SOURCE_DIR}/platform/include/panneau"
                  "${PROJECT_SOURCE_DIR}/panel/include/panneau"
        DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}"
        FILES_MATCHING PATTERN "*.h")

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
