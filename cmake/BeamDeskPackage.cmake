# Installing and packaging.
#
# `cmake --install` lays the application folder out under <prefix>/lib/beamdesk,
# the same folder build/app/ is (the program, its translations, the shipped
# materials and the empty folders it writes into), and beside it what a
# desktop needs: the launcher <prefix>/bin/beamdesk (the program has to run
# from a folder its user can write, see packaging/beamdesk-launcher.sh), the
# simulated machine <prefix>/bin/beamdesk-machine-sim, a desktop entry, the
# icon and the ".bwf" document type. CPack makes a Debian package of it.

# Installing takes what is built and builds nothing itself: CPack's install
# step would otherwise build every test first. Build the two programs before
# (scripts/package.sh does).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(BEAMDESK_INSTALL_APPDIR lib/beamdesk)
set(BEAMDESK_PACKAGING_DIR "${CMAKE_SOURCE_DIR}/packaging")

# --- the application folder ---------------------------------------------------
install(TARGETS beamdesk RUNTIME DESTINATION ${BEAMDESK_INSTALL_APPDIR})
install(TARGETS beamdesk_opencvio beamdesk_meshfile LIBRARY DESTINATION ${BEAMDESK_INSTALL_APPDIR})
foreach(qm ${BEAMDESK_QM_FILES})
  file(RELATIVE_PATH rel "${BEAMDESK_APP_DIR}" "${qm}")
  get_filename_component(reldir "${rel}" DIRECTORY)
  install(FILES "${qm}" DESTINATION "${BEAMDESK_INSTALL_APPDIR}/${reldir}")
endforeach()
# The shipped files and the empty folders, laid by the same script as build/app/.
install(CODE "
  set(SRC \"${CMAKE_SOURCE_DIR}/resources/appfolder\")
  set(DST \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${BEAMDESK_INSTALL_APPDIR}\")
  message(STATUS \"Laying the application folder: \${DST}\")
  include(\"${CMAKE_SOURCE_DIR}/cmake/LayAppFolder.cmake\")
")

# --- programs on the path and the desktop -------------------------------------
install(PROGRAMS "${BEAMDESK_PACKAGING_DIR}/beamdesk-launcher.sh" DESTINATION bin RENAME beamdesk)
install(TARGETS beamdesk-machine-sim RUNTIME DESTINATION bin)
# The simulated machine runs on the engine library.
install(TARGETS beamdesk_shared LIBRARY DESTINATION ${BEAMDESK_INSTALL_APPDIR})
install(FILES "${BEAMDESK_PACKAGING_DIR}/beamdesk.desktop" DESTINATION share/applications)
install(FILES "${BEAMDESK_PACKAGING_DIR}/beamdesk-mime.xml" DESTINATION share/mime/packages RENAME beamdesk.xml)
foreach(size 16 24 32 48 64 128 256)
  install(FILES "${BEAMDESK_PACKAGING_DIR}/icons/beamdesk-${size}.png"
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME beamdesk.png)
endforeach()

# --- the Debian package ---------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME beamdesk)
set(CPACK_PACKAGE_VENDOR "BeamDesk")
set(CPACK_PACKAGE_CONTACT "BeamDesk developers <beamdesk@localhost.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop program for galvo laser marking machines")
set(CPACK_PACKAGE_DESCRIPTION
  "BeamDesk composes marking jobs (texts, serial numbers, bar and QR codes, shapes
with hatch fills, imported DXF, SVG and images) and marks them on a galvo laser
marking machine over USB serial or the network.
The package also holds beamdesk-machine-sim, a simulated machine to try the
program without hardware.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries are found from the binaries; what they load at run time
# besides (Qt's xcb platform and image plugins) comes with libqt5gui5.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Chinese texts need a CJK font; the desktop picks up the document type and
# the entry through these packages' triggers.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk, shared-mime-info, desktop-file-utils")
set(CPACK_STRIP_FILES ON)
include(CPack)

# --- a check of the installed tree ----------------------------------------------
if(BUILD_TESTING)
  add_test(NAME install_tree
           COMMAND "${BEAMDESK_PACKAGING_DIR}/check-install.sh" --install "${CMAKE_BINARY_DIR}")
  add_test(NAME launcher_folder COMMAND "${BEAMDESK_PACKAGING_DIR}/check-launcher.sh")
  set_tests_properties(install_tree PROPERTIES TIMEOUT 120 LABELS package)
  set_tests_properties(launcher_folder PROPERTIES TIMEOUT 30 LABELS package)
endif()
