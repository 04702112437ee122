# retgeral_headers(TARGET FOLDER [HEADER...]): whoever links TARGET includes its headers
# as "FOLDER/Name.h" through a folder of the build tree that holds FOLDER alone, so a
# target reaches the headers of the libraries it links and no others. Naming HEADERs
# makes only those reachable: the public face of a library whose other headers are its
# own business.
function(retgeral_headers target folder)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  if(ARGN)
    file(MAKE_DIRECTORY ${root}/${folder})
    foreach(header ${ARGN})
      file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${root}/${folder}/${header} SYMBOLIC)
    endforeach()
  else()
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
endfunction()
