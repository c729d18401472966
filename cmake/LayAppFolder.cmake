# Lays the application folder: copies the shipped files and creates the
# folders the program writes into. Existing user files (config.ini) stay.
file(MAKE_DIRECTORY
  "${DST}/language/EN_US" "${DST}/language/ZH_CN" "${DST}/log" "${DST}/jobs"
  "${DST}/markParam/param/fiber" "${DST}/markParam/param/co2" "${DST}/markParam/param/uv"
  "${DST}/markParam/param/blue" "${DST}/markParam/param/grbl"
  "${DST}/fonts/ttf" "${DST}/temp" "${DST}/sucai" "${DST}/sucaiConv" "${DST}/uploadFile")
file(GLOB_RECURSE shipped RELATIVE "${SRC}" "${SRC}/*")
foreach(f ${shipped})
  get_filename_component(dir "${DST}/${f}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  if(NOT EXISTS "${DST}/${f}" OR "${SRC}/${f}" IS_NEWER_THAN "${DST}/${f}")
    file(COPY_FILE "${SRC}/${f}" "${DST}/${f}")
  endif()
endforeach()
