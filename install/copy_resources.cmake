# Copies the package's resource files that exist from SOURCE to DEST (cmake -P).
foreach(name local.dat help.html Notify.wav)
  if(EXISTS "${SOURCE}/${name}")
    file(COPY_FILE "${SOURCE}/${name}" "${DEST}/${name}" ONLY_IF_DIFFERENT)
  endif()
endforeach()
