# What `cpack` (in the build folder) puts into the Debian package, under
# /usr: the programs, the helper that renders reports for vantrelctl, the
# shipped report layouts, the desktop entry with its icon and vantrelctl's
# manual page. The folders below the prefix are the ones the programs look
# in (VANTREL_INSTALL_*_DIR, db/program_files.cpp).

# Packaging needs only what it installs built, not every test and benchmark.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
add_custom_target(package_contents)

install(TARGETS Vantrel Vantrel_Admin vantrelctl RUNTIME DESTINATION bin)
install(TARGETS vantrelctl-report RUNTIME DESTINATION ${VANTREL_INSTALL_HELPERS_DIR})
file(GLOB PACKAGED_LAYOUTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/reports/*.rpt)
install(FILES ${PACKAGED_LAYOUTS} DESTINATION ${VANTREL_INSTALL_REPORTS_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/vantrel.desktop DESTINATION share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/vantrel.svg DESTINATION share/icons/hicolor/scalable/apps)

# Debian keeps manual pages compressed, without a time stamp (-n), so that
# the package builds the same twice.
set(MAN_PAGE ${CMAKE_BINARY_DIR}/man/vantrelctl.1.gz)
add_custom_command(OUTPUT ${MAN_PAGE}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
                   COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/vantrelctl.1
                           ${CMAKE_BINARY_DIR}/man/vantrelctl.1
                   COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/man/vantrelctl.1
                   DEPENDS ${PROJECT_SOURCE_DIR}/packaging/vantrelctl.1 VERBATIM)
add_custom_target(man_page ALL DEPENDS ${MAN_PAGE})
add_dependencies(package_contents Vantrel Vantrel_Admin vantrelctl vantrelctl-report report_layouts man_page)
install(FILES ${MAN_PAGE} DESTINATION share/man/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantrel)
set(CPACK_PACKAGE_VENDOR "Vantrel")
set(CPACK_PACKAGE_CONTACT "Vantrel developers <developers@vantrel.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "business system for air-freight forwarders")
# Lines of the long description as dpkg shows them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Orders, customers and agents, dispatch, consolidation under master\n"
       "waybills, billing, waybills, labels and reports for an air-freight\n"
       "forwarder, courier or trucking broker, on a shared folder of dBASE tables.\n"
       "Includes vantrelctl for scripted maintenance.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The runtime packages come from the libraries the programs link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
