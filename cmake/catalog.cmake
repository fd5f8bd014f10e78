# The English catalog: po/en.po made into zwirbelhut.mo by msgfmt at build time, in
# locale/en/LC_MESSAGES/ of the build folder, where the Linux program finds it beside itself
# (installed: share/locale/en/LC_MESSAGES/). The Windows program and the fake platform carry
# the same catalog inside, as an array (library zwirb_catalog_en).
find_program(ZWIRB_MSGFMT msgfmt REQUIRED)
set(ZWIRB_CATALOG_DIR ${CMAKE_BINARY_DIR}/locale/en/LC_MESSAGES)
set(ZWIRB_CATALOG ${ZWIRB_CATALOG_DIR}/zwirbelhut.mo)
add_custom_command(OUTPUT ${ZWIRB_CATALOG}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZWIRB_CATALOG_DIR}
  COMMAND ${ZWIRB_MSGFMT} --check -o ${ZWIRB_CATALOG} ${CMAKE_SOURCE_DIR}/po/en.po
  DEPENDS ${CMAKE_SOURCE_DIR}/po/en.po
  COMMENT "The English catalog"
  VERBATIM)
add_custom_target(zwirb_catalog ALL DEPENDS ${ZWIRB_CATALOG})

set(ZWIRB_CATALOG_SOURCE ${CMAKE_BINARY_DIR}/catalog_en.cpp)
add_custom_command(OUTPUT ${ZWIRB_CATALOG_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DMO=${ZWIRB_CATALOG} -DOUT=${ZWIRB_CATALOG_SOURCE}
          -P ${CMAKE_SOURCE_DIR}/cmake/embed_catalog.cmake
  DEPENDS ${ZWIRB_CATALOG} ${CMAKE_SOURCE_DIR}/cmake/embed_catalog.cmake
  VERBATIM)
add_library(zwirb_catalog_en STATIC ${ZWIRB_CATALOG_SOURCE})
target_include_directories(zwirb_catalog_en PUBLIC ${CMAKE_SOURCE_DIR})
