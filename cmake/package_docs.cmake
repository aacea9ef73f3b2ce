# Run by CPack as it stages the package (CPACK_INSTALL_SCRIPTS), never by `cmake --install`: the
# package's copyright file and its changelog, compressed as Debian asks (gzip -9, no name or time
# stamp, so the same changelog gives the same bytes). CPack stages with DESTDIR, which
# file(INSTALL) puts before the destination.
set(changelog ${CPACK_TOPLEVEL_DIRECTORY}/changelog.gz)
execute_process(COMMAND gzip -9n -c ${CPACK_TONQUILL_DOCS_DIR}/changelog
  OUTPUT_FILE ${changelog} COMMAND_ERROR_IS_FATAL ANY)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
file(INSTALL ${CPACK_TONQUILL_DOCS_DIR}/copyright ${changelog}
  DESTINATION ${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/${CPACK_PACKAGE_NAME}
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
