# The Debian package: `make package` (cpack -G DEB in the build folder) writes
# korvel_<version>_<arch>.deb. The program folder goes to /usr/lib/korvel as the build's
# program/ holds it (the player finds its side files beside itself through /proc/self/exe, so
# the links in /usr/bin lead it there); the desktop's files go where the desktop looks.

# What the metainfo and the copyright file say of the licence (an SPDX expression).
set(KORVEL_LICENSE "LicenseRef-proprietary")
# SOURCE_DATE_EPOCH, when set, makes both dates that of the sources.
string(TIMESTAMP KORVEL_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP KORVEL_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(korvel_package_dir ${CMAKE_BINARY_DIR}/package)

# The links in /usr/bin; the association program keeps its own name in the program folder.
foreach(link korvel:korvel korvel-mediainfo:korvel-mediainfo korvel-associate:associate)
  string(REPLACE ":" ";" pair ${link})
  list(GET pair 0 name)
  list(GET pair 1 target)
  install(CODE "
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK ../${KORVEL_INSTALL_PROGRAM_DIR}/${target}
         \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${name}\" SYMBOLIC)")
endforeach()

# Manual pages, compressed as Debian wants them.
foreach(page korvel korvel-mediainfo korvel-associate)
  add_custom_command(OUTPUT ${korvel_package_dir}/man/${page}.1.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${korvel_package_dir}/man
    COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/data/man/${page}.1 > ${korvel_package_dir}/man/${page}.1.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/data/man/${page}.1
    VERBATIM)
  list(APPEND korvel_man_pages ${korvel_package_dir}/man/${page}.1.gz)
endforeach()

# The copyright file and the changelog (a native package: changelog.gz).
configure_file(${PROJECT_SOURCE_DIR}/data/debian/changelog.in ${korvel_package_dir}/changelog @ONLY)
add_custom_command(OUTPUT ${korvel_package_dir}/changelog.gz
  COMMAND gzip -9 -n -c ${korvel_package_dir}/changelog > ${korvel_package_dir}/changelog.gz
  DEPENDS ${korvel_package_dir}/changelog
  VERBATIM)
add_custom_target(korvel_package_docs ALL DEPENDS ${korvel_man_pages} ${korvel_package_dir}/changelog.gz)
install(FILES ${korvel_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/data/debian/copyright ${korvel_package_dir}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/korvel)
install(FILES ${PROJECT_SOURCE_DIR}/data/debian/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME korvel)

# The control library's public header, for programs of other vendors that host its tray icon
# and tooltips: they build against it alone and load /usr/lib/korvel/libquillon.so at run time.
install(FILES ${PROJECT_SOURCE_DIR}/trayctl/quillon.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/korvel)

# A picture of the player playing the demo clip, taken under Xvfb when the package is made (not
# by every build): the one the metainfo's screenshot shows.
install(CODE "
  set(shot \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/korvel/screenshots/main-window.png\")
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/package-screenshot ${KORVEL_PROGRAM_DIR}
                          ${CMAKE_BINARY_DIR}/demo/korvel-demo.mkv \"\${shot}\" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR \"the player's screenshot could not be taken\")
  endif()")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Lindqvar)
set(CPACK_PACKAGE_CONTACT "Lindqvar <lindqvar@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "audio and video player with a playlist")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/lindqvar/korvel)
# The extended description (CPack puts the summary above it as the synopsis).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Korvel plays audio and video files and DVD-Video discs through libVLC in a
skinned window, with a playlist that shows a thumbnail of every file. It keeps
one player per user, adds files from the file manager without playing them,
and is controlled by media keys and desktop panels through MPRIS.")
# Library dependencies from dpkg-shlibdeps; Korvel's own libraries sit in the program folder,
# found there through their RUNPATH ($ORIGIN).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${KORVEL_PROGRAM_DIR})
# What the player runs or loads by name: the probe's ffmpeg, libVLC's plugins (libvlc-bin writes
# their cache, which keeps the engine's start fast), Qt's platform plugins (only recommended by
# Qt's libraries; without the X11 one neither the player nor libquillon.so in another vendor's
# program shows a window or a tray icon).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ffmpeg, vlc-plugin-base, vlc-plugin-video-output, libvlc-bin, qt6-qpa-plugins")
# The probe goes on without mpgtx.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "mpgtx")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
