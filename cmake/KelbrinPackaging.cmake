# What a Linux desktop expects of an installed application beyond the
# executable and the files src/CMakeLists.txt installs: a manual page, bash
# completion, AppStream data and icons in the hicolor sizes; and the Debian
# package CPack makes of the whole install (`cpack -G DEB` in the build folder).

set(KELBRIN_DATA ${PROJECT_SOURCE_DIR}/data)

# --- manual page: roff with the version filled in, compressed as Debian keeps them
configure_file(${KELBRIN_DATA}/kelbrin.1.in ${PROJECT_BINARY_DIR}/man/kelbrin.1 @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/man/kelbrin.1.gz
  COMMAND gzip -9 -n -k -f kelbrin.1
  DEPENDS ${PROJECT_BINARY_DIR}/man/kelbrin.1
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/man
  VERBATIM)
add_custom_target(kelbrin_manpage ALL DEPENDS ${PROJECT_BINARY_DIR}/man/kelbrin.1.gz)
install(FILES ${PROJECT_BINARY_DIR}/man/kelbrin.1.gz DESTINATION share/man/man1)

# --- icons: the SVGs (installed as scalable) rendered at the fixed sizes too,
# for desktops and software centres that only look there
set(KELBRIN_ICON_SIZES 16 22 24 32 48 64 128 256)
add_executable(kelbrin_rendericon ${CMAKE_CURRENT_LIST_DIR}/rendericon.cpp)
target_link_libraries(kelbrin_rendericon PRIVATE PkgConfig::VIPS)
kelbrin_warnings(kelbrin_rendericon)
set(KELBRIN_ICON_PNGS)
foreach(icon kelbrin:apps application-x-kelbrin-project:mimetypes)
  string(REPLACE ":" ";" icon ${icon})
  list(GET icon 0 name)
  list(GET icon 1 context)
  set(outputs)
  foreach(size ${KELBRIN_ICON_SIZES})
    set(png ${PROJECT_BINARY_DIR}/icons/${name}-${size}.png)
    list(APPEND outputs ${png})
    install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/${context}
            RENAME ${name}.png)
  endforeach()
  # Ninja makes an output's folder itself; Makefiles do not
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons
    COMMAND kelbrin_rendericon ${KELBRIN_DATA}/icons/${name}.svg
            ${PROJECT_BINARY_DIR}/icons/${name} ${KELBRIN_ICON_SIZES}
    DEPENDS kelbrin_rendericon ${KELBRIN_DATA}/icons/${name}.svg
    VERBATIM)
  list(APPEND KELBRIN_ICON_PNGS ${outputs})
endforeach()
add_custom_target(kelbrin_icons ALL DEPENDS ${KELBRIN_ICON_PNGS})

# --- AppStream data and bash completion
install(FILES ${KELBRIN_DATA}/org.example.kelbrin.metainfo.xml DESTINATION share/metainfo)
install(FILES ${KELBRIN_DATA}/kelbrin.bash-completion
        DESTINATION share/bash-completion/completions RENAME kelbrin)

# --- the Debian package
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelbrin)
set(CPACK_PACKAGE_VENDOR "The Kelbrin developers")
set(CPACK_PACKAGE_CONTACT "The Kelbrin developers <packages@kelbrin.example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://kelbrin.example.org/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch photo processor")
# the package's long description, in lines of under 80 columns
set(CPACK_PACKAGE_DESCRIPTION [[
Kelbrin collects photos, applies an ordered chain of filters to each and
writes the results in a chosen format, folder and naming scheme, with
overwrite prompts, progress, cancel and a status per photo.

The job is saved as a .kbpj project file, which kelbrin --process runs
without a window.]])
# CPack's DEB generator stages the install through DESTDIR, so the install
# step leaves the desktop's caches to the package manager's triggers.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends: what dpkg-shlibdeps finds the executable linked against, and the
# codec libraries the engine loads on first use, which it cannot see: the
# packages that hold the ones built against.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(KELBRIN_LOADED_PACKAGES)
foreach(codec LIBRAW LIBHEIF LIBJXL MAGICKCORE)
  list(GET ${codec}_LINK_LIBRARIES 0 library)
  get_filename_component(library ${library} REALPATH)
  execute_process(COMMAND dpkg-query -S ${library} OUTPUT_VARIABLE owner
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(NOT failed)
    string(REGEX REPLACE ":.*" "" owner "${owner}")
    list(APPEND KELBRIN_LOADED_PACKAGES ${owner})
  endif()
endforeach()
list(JOIN KELBRIN_LOADED_PACKAGES ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# Loaded at run time, so invisible to dpkg-shlibdeps: the EMF reader, the
# ImageMagick coders for IFF/LBM and WMF, the default watermark font, and
# Qt's translations of its standard buttons and dialogs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "libemf2svg1, libmagickcore-6.q16-6-extra, fonts-liberation2, qt6-translations-l10n")
include(CPack)
