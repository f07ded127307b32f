# `cmake --install` (and `make install`): the game, its helper programs, the assets under
# share/tessvale/assets (where the game looks, above its binary), a desktop entry and an icon.
include(GNUInstallDirs)

install(TARGETS tessvale RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(helper tessvale-webview tessvale-terrain)
  if(TARGET ${helper})
    install(TARGETS ${helper} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tessvale/assets)
install(FILES ${PROJECT_SOURCE_DIR}/tools/install/tessvale.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The icon is drawn by a script (same bytes every run) at build time.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND)
  set(TESSVALE_ICON ${PROJECT_BINARY_DIR}/tessvale.png)
  add_custom_command(OUTPUT ${TESSVALE_ICON}
                     COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/icon/make_icon.py ${TESSVALE_ICON}
                     DEPENDS ${PROJECT_SOURCE_DIR}/tools/icon/make_icon.py
                     COMMENT "Drawing the desktop icon" VERBATIM)
  add_custom_target(tessvale_icon ALL DEPENDS ${TESSVALE_ICON})
  install(FILES ${TESSVALE_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
else()
  message(STATUS "No Python 3: the desktop icon is not drawn nor installed")
endif()

# The install smoke test: install into a scratch prefix and run the installed game a few frames.
if(TESSVALE_TESTS)
  add_test(NAME install_runs_installed_game
           COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/install-smoke.sh ${PROJECT_BINARY_DIR})
  set_tests_properties(install_runs_installed_game PROPERTIES LABELS install TIMEOUT 120)
endif()
