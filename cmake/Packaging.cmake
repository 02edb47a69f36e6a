# The Debian package of the programs, manual pages and sample database.
# `make package` makes it from the release build; `cpack -G DEB` in any
# build folder makes it from that build.

set(TALVERINE_PACKAGE_MAINTAINER "talverine maintainers <maintainers@users.noreply.c-seed-a5fd1a51.example>"
    CACHE STRING "Maintainer field of the Debian package")

# What the package says of itself in /usr/share/doc/talverine: a README
# for its users, the licences, and the changelog Debian wants of a package
# of its own making.
find_program(TALVERINE_GZIP gzip REQUIRED)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/debian/changelog.gz
  COMMAND ${TALVERINE_GZIP} -9nkf ${PROJECT_BINARY_DIR}/debian/changelog
  DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog
  VERBATIM)
add_custom_target(talverine_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog.gz)
install(FILES doc/README.md ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/debian/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talverine)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TALVERINE_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "birthdays and wedding anniversaries from a PAF 2 genealogy database")
# Lines as Debian shows them; an empty line starts a new paragraph.
set(CPACK_PACKAGE_DESCRIPTION [[
talverine reads a genealogy database kept in the PAF version 2 file set
(INDIV2.DAT, MARR2.DAT, NAME2.DAT) and lists birthdays or wedding
anniversaries in calendar order: interactively, in an 80 x 25 text-mode
program that runs in a terminal, or in batch, as plain text, delimited
files, printer output or iCalendar.

talverine-gedcom turns GEDCOM files from other genealogy programs into
PAF 2 databases, and talverine-synth writes synthetic ones. A sample
database is included.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TALVERINE_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps (dpkg-dev) works out the libraries the programs need; the
# fonts of the PDF pages are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
# DejaVu has Latin, Greek and Cyrillic; the wall calendar draws names in
# other scripts (Arabic, Hebrew, Indic, Chinese, Japanese, Korean ...) with
# the Noto fonts fontconfig finds, else in Latin letters.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-core, fonts-noto-cjk")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

# A source package leaves out the build folders and the repository.
set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/build-[^/]*/")

include(CPack)
