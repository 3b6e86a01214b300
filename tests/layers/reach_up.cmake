# Copies of src/ that the layer check must refuse, naming what it found. KIND picks the cases:
# "include", an include that reaches up (the catalogue including the application or one of its
# own dialogs, a platform folder including the catalogue); "library", a library nested in the
# folder of another, the text folder building on the framework, and the catalogue's core on the
# dialogs' controls. Each case: the file or folder | its change | the words.
set(cases
    "include|catalogue/drawing.cpp|app/drawing_app.h|catalogue/drawing.cpp includes app/drawing_app.h"
    "include|catalogue/catalogue.cpp|drawings/chooser.h|catalogue/catalogue.cpp includes drawings/chooser.h, but catalogue does not build on drawings"
    "include|platform/tv/view.cpp|catalogue/drawing.h|platform/tv/view.cpp includes catalogue/drawing.h"
    "library|settings/store|vesk_library(vesk_nested vesk_tv)|settings/store is a library nested in the folder of settings"
    "library|text|vesk_library(vesk_text vesk_tv)|text is the bottom, but builds on platform/tv"
    "library|catalogue|vesk_library(vesk_catalogue vesk_controls vesk_storage vesk_text vesk_dos vesk_tv)|catalogue is the catalogue's core, but builds on controls")
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 kind)
    list(GET parts 1 path)
    list(GET parts 2 change)
    list(GET parts 3 told)
    if(NOT kind STREQUAL KIND)
        continue()
    endif()
    file(REMOVE_RECURSE ${WORK})
    file(COPY ${SOURCE}/src DESTINATION ${WORK})
    if(kind STREQUAL "include")
        file(APPEND ${WORK}/src/${path} "#include \"${change}\"\n")
    else()
        file(MAKE_DIRECTORY ${WORK}/src/${path})
        file(WRITE ${WORK}/src/${path}/CMakeLists.txt "${change}\n")
    endif()
    execute_process(COMMAND ${PYTHON} ${SOURCE}/scripts/check-layers ${WORK}/src
                    RESULT_VARIABLE status OUTPUT_VARIABLE output)
    if(status EQUAL 0)
        message(FATAL_ERROR "the layer check let ${path} take ${change}")
    endif()
    string(FIND "${output}" "${told}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the layer check failed without saying \"${told}\": ${output}")
    endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
