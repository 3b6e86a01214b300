# A copy of src/ with a library nested in the folder of another, and one where the text folder
# builds on the framework: the layer check must refuse both.
foreach(case "settings/store|vesk_library(vesk_nested vesk_tv)|settings/store is a library nested in the folder of settings"
             "text|vesk_library(vesk_text vesk_tv)|text is the bottom, but builds on platform/tv")
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 folder)
    list(GET parts 1 library)
    list(GET parts 2 told)
    file(REMOVE_RECURSE ${WORK})
    file(COPY ${SOURCE}/src DESTINATION ${WORK})
    file(MAKE_DIRECTORY ${WORK}/src/${folder})
    file(WRITE ${WORK}/src/${folder}/CMakeLists.txt "${library}\n")
    execute_process(COMMAND ${PYTHON} ${SOURCE}/scripts/check-layers ${WORK}/src
                    RESULT_VARIABLE status OUTPUT_VARIABLE output)
    if(status EQUAL 0)
        message(FATAL_ERROR "the layer check let ${folder} be ${library}")
    endif()
    string(FIND "${output}" "${told}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the layer check failed without saying \"${told}\": ${output}")
    endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
