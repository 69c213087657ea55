# palvorin-agent_<version>_<arch>.deb: `cpack -G DEB` in the build folder. Only the agent's
# install component goes into it.
set(AGENT_DATA ${PROJECT_SOURCE_DIR}/data/agent)
install(TARGETS palvorin-agent palvorin-agent-session palvorin-agent-sender RUNTIME DESTINATION usr/bin COMPONENT agent)
install(FILES ${AGENT_DATA}/palvorin-agent.service DESTINATION lib/systemd/system COMPONENT agent)
install(FILES ${AGENT_DATA}/palvorin-agent-session.desktop DESTINATION etc/xdg/autostart COMPONENT agent)
install(FILES ${AGENT_DATA}/palvorin-agent-chat.desktop DESTINATION usr/share/applications COMPONENT agent)
install(FILES ${AGENT_DATA}/agent.conf DESTINATION etc/palvorin COMPONENT agent
        PERMISSIONS OWNER_READ OWNER_WRITE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME palvorin-agent)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Palvorin)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Palvorin workstation agent for Linux desktops")
set(CPACK_PACKAGE_DESCRIPTION "Reports the workstation's sessions, active applications and window titles to a \
Palvorin console, carries out its power-off, restart and log-off commands through logind, and carries \
the chat between the supervisor and the users.")
set(CPACK_PACKAGING_INSTALL_PREFIX /)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Palvorin;agent;/")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Palvorin <dev@palvorin.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The sender's database drivers are Qt plugins, which the library scan does not see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "systemd, libqt6sql6-sqlite, libqt6sql6-psql")
# The helper's window on a Wayland desktop without Xwayland needs Qt's Wayland platform plugin.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_SOURCE_DIR}/packaging/postinst ${CMAKE_CURRENT_SOURCE_DIR}/packaging/prerm
    ${CMAKE_CURRENT_SOURCE_DIR}/packaging/postrm ${CMAKE_CURRENT_SOURCE_DIR}/packaging/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
