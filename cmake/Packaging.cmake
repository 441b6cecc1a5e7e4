# CPack settings: `cmake --build build --target package` writes build/vorlane_<version>_<arch>.deb.
# The package holds what the install rules name: the program, its desktop entry, its icons and its
# AppStream metadata. Tests, benchmarks, static libraries and the demo site have no install rules.
# The program harvests the host it was configured with (VORLANE_LISTING_HOST), and so does the
# package built from it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorlane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vorlane developers")
set(CPACK_PACKAGE_CONTACT "Vorlane developers <maintainers@vorlane.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "collects sellers' contact details from a classified-ads site")
# The long description in lines under 80 columns, as Debian control files want it.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Vorlane walks the listing pages of second-hand cars on a classified-ads"
  "site with three worker threads, takes the seller's contact name and"
  "telephone number out of every advertisement and lists them in its window,"
  "from where the whole list can be exported to an Excel 97-2003 workbook."
  ""
  "The site is fixed when the program is built: this package harvests"
  "${VORLANE_LISTING_HOST}.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Debug information stays in the build folder; the package carries the program stripped as Debian
# strips it (packaging/ removes the sections that CMake's strip leaves).
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://bbs.vorlane.example/")
# Dependencies are the packages of the libraries the program links, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's SVG plugins draw the scalable icon at any size; without them the icon theme's PNGs serve.
# Debian 13 moved them out of libqt6svg6 into a package of their own. The package is for the
# release it is built on (dpkg-shlibdeps names that release's library packages too).
cmake_host_system_information(RESULT VORLANE_DEBIAN_RELEASE QUERY DISTRIB_VERSION_ID)
if(VORLANE_DEBIAN_RELEASE VERSION_GREATER_EQUAL 13)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-svg-plugins)
else()
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libqt6svg6)
endif()
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

# A source archive holds the repository's files, not build folders or editor caches.
set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/\\\\.cache/")

include(CPack)
