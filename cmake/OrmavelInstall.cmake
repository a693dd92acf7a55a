# The build tree mirrors the installed layout, so the program finds its files one way in both:
# ormaveld and ormavel-model-check beside the program, the page, sounds and icons in share/ beside the program's folder.
#   installed: PREFIX/bin/{ormavel,ormaveld,ormavel-model-check}   PREFIX/share/ormavel/{web,sounds}   PREFIX/share/icons
#   built:     build/src/app/{ormavel,ormaveld,ormavel-model-check} build/src/share/ormavel/{web,sounds} build/src/share/icons
set(ORMAVEL_BUILD_SHARE ${CMAKE_BINARY_DIR}/src/share)
set_target_properties(ormaveld ormavel-model-check PROPERTIES RUNTIME_OUTPUT_DIRECTORY $<TARGET_FILE_DIR:ormavel>)
# The page is built by npm into web/dist; the build tree points at it, so a page rebuilt later is
# the one served. (The sounds are copied by src/platform.)
file(MAKE_DIRECTORY ${ORMAVEL_BUILD_SHARE}/ormavel)
file(CREATE_LINK ${PROJECT_SOURCE_DIR}/web/dist ${ORMAVEL_BUILD_SHARE}/ormavel/web SYMBOLIC)

# Installed files are writable by their owner only, whatever the umask of the one installing.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS ormavel ormaveld ormavel-model-check RUNTIME DESTINATION bin)
install(CODE "
  if(NOT EXISTS \"${PROJECT_SOURCE_DIR}/web/dist/index.html\")
    message(FATAL_ERROR \"The page is not built: run npm run build:web first\")
  endif()")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/web/dist/ DESTINATION share/ormavel/web)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/sounds/ DESTINATION share/ormavel/sounds)

if(ORMAVEL_GUI)
  # Both app icons in the sizes desktops look for, drawn from the SVGs at build time.
  find_program(RSVG_CONVERT rsvg-convert REQUIRED)
  set(icon_pngs)
  foreach(art IN ITEMS "" "-phoenix")
    set(svg ${PROJECT_SOURCE_DIR}/resources/icons/ormavel${art}.svg)
    set(name com.ormavel.mac${art})
    configure_file(${svg} ${ORMAVEL_BUILD_SHARE}/icons/hicolor/scalable/apps/${name}.svg COPYONLY)
    foreach(size IN ITEMS 16 24 32 48 64 128 256 512)
      set(dir ${ORMAVEL_BUILD_SHARE}/icons/hicolor/${size}x${size}/apps)
      add_custom_command(OUTPUT ${dir}/${name}.png
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --output=${dir}/${name}.png ${svg}
        DEPENDS ${svg} VERBATIM)
      list(APPEND icon_pngs ${dir}/${name}.png)
    endforeach()
  endforeach()
  add_custom_target(app_icons ALL DEPENDS ${icon_pngs})
  add_dependencies(ormavel app_icons)
  install(DIRECTORY ${ORMAVEL_BUILD_SHARE}/icons/ DESTINATION share/icons)

  # The desktop entry names the installed program by its full path, wherever the prefix is.
  install(CODE "
    set(ORMAVEL_INSTALLED_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/bin/ormavel\")
    configure_file(\"${PROJECT_SOURCE_DIR}/resources/com.ormavel.mac.desktop.in\"
                   \"${CMAKE_BINARY_DIR}/install/com.ormavel.mac.desktop\" @ONLY)
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/applications\" TYPE FILE
         FILES \"${CMAKE_BINARY_DIR}/install/com.ormavel.mac.desktop\")")
endif()
