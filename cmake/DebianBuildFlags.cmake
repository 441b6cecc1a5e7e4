# Debian's hardening, as dpkg-buildflags gives it with every hardening feature on: stack
# protector, format checks, fortified libc calls, full RELRO and bind-now (Debian's compiler makes
# position-independent executables by itself). Every target gets them, so the tests exercise the
# program as it is packaged. The build type keeps choosing optimisation and debug information, so
# -g, -O and the path map that dpkg-buildflags adds are left out.
#
# Sanitizer and fuzzing builds go without: they are never packaged, and the sanitizers check the
# calls that fortification would check, in their own way.
function(vorlane_debian_build_flags out kind)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${DPKG_BUILDFLAGS} --get ${kind}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^(-g.*|-O.*|-ffile-prefix-map=.*|-fdebug-prefix-map=.*)$")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(DPKG_BUILDFLAGS AND NOT VORLANE_SANITIZE AND NOT VORLANE_BUILD_FUZZ)
  vorlane_debian_build_flags(debian_cppflags CPPFLAGS)
  vorlane_debian_build_flags(debian_cxxflags CXXFLAGS)
  vorlane_debian_build_flags(debian_cflags CFLAGS)
  vorlane_debian_build_flags(debian_ldflags LDFLAGS)
  # _FORTIFY_SOURCE works only where the compiler optimises; glibc warns about it elsewhere.
  set(optimised $<NOT:$<CONFIG:Debug>>)
  target_compile_options(vorlane_config INTERFACE
    "$<$<COMPILE_LANGUAGE:CXX>:${debian_cxxflags}>" "$<$<COMPILE_LANGUAGE:C>:${debian_cflags}>"
    "$<${optimised}:${debian_cppflags}>")
  target_link_options(vorlane_config INTERFACE ${debian_ldflags})
  list(JOIN debian_cppflags " " shown_cppflags)
  list(JOIN debian_cxxflags " " shown_cxxflags)
  list(JOIN debian_ldflags " " shown_ldflags)
  message(STATUS "Debian hardening: ${shown_cppflags} ${shown_cxxflags} ${shown_ldflags}")
elseif(NOT DPKG_BUILDFLAGS)
  message(STATUS "Debian hardening: off (no dpkg-buildflags)")
else()
  message(STATUS "Debian hardening: off (sanitizer or fuzzing build)")
endif()
