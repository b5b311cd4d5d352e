# Makes bin/ a package for the device's installer (cmake -P): copies the package's resource files
# that exist from SOURCE to DEST, and writes DEST/package.manifest (its format:
# device/installer/package_manifest.h) listing the setup library SETUP, the programs named in
# PROGRAMS_FILE (one file name a line, in the order they are installed) and the resource files
# copied. The manifest is rewritten only when its text changes.
file(STRINGS "${PROGRAMS_FILE}" programs)
set(manifest "# The files of the package in this folder, written by the build: \"setup\" names the\n")
string(APPEND manifest "# setup library; each \"file\" line is a file, tab, and where it is installed.\n")
string(APPEND manifest "setup\t${SETUP}\n")
foreach(name IN LISTS programs)
  string(APPEND manifest "file\t${name}\t%InstallDir%\\${name}\n")
endforeach()
foreach(name local.dat help.html Notify.wav)
  if(EXISTS "${SOURCE}/${name}")
    file(COPY_FILE "${SOURCE}/${name}" "${DEST}/${name}" ONLY_IF_DIFFERENT)
    string(APPEND manifest "file\t${name}\t%InstallDir%\\${name}\n")
  endif()
endforeach()

set(written "")
if(EXISTS "${DEST}/package.manifest")
  file(READ "${DEST}/package.manifest" written)
endif()
if(NOT written STREQUAL manifest)
  file(WRITE "${DEST}/package.manifest" "${manifest}")
endif()
