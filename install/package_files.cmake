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
# The language file and the notification sound go beside the programs; the help file goes into
# "\Windows", where the platform's help viewer looks for help files.
foreach(entry local.dat:InstallDir Orlavo.htm:Windows Notify.wav:InstallDir)
  string(REPLACE ":" ";" entry "${entry}")
  list(GET entry 0 name)
  list(GET entry 1 folder)
  if(EXISTS "${SOURCE}/${name}")
    file(COPY_FILE "${SOURCE}/${name}" "${DEST}/${name}" ONLY_IF_DIFFERENT)
    string(APPEND manifest "file\t${name}\t%${folder}%\\${name}\n")
  endif()
endforeach()

set(written "")
if(EXISTS "${DEST}/package.manifest")
  file(READ "${DEST}/package.manifest" written)
endif()
if(NOT written STREQUAL manifest)
  file(WRITE "${DEST}/package.manifest" "${manifest}")
endif()
