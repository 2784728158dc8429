# Exit codes of the game: 2 for a bad command line or script, 1 for a failed expectation.
# -DGAME=<puppyyard> -DWORK=<folder>. Cases: exit code|stderr text|arguments, comma-separated.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/bad.txt "wait 1\nfly away\n")
file(WRITE ${WORK}/fails.txt "frames 2\nexpect scene Elsewhere\n")
set(cases
    "2|unknown option|--bogus"
    "2|--window|--headless,--window,12"
    "2|bad.txt:2: unknown command 'fly'|--headless,--script,${WORK}/bad.txt"
    "1|fails.txt:2: expect scene Elsewhere: the active scene is 'Demo'|--headless,--scene,Demo,--script,${WORK}/fails.txt"
    "2|no scene 'Nowhere'|--headless,--scene,Nowhere,--frames,1")
foreach(c ${cases})
    string(REPLACE "|" ";" parts "${c}")
    string(REPLACE "," ";" parts "${parts}")
    list(GET parts 0 want)
    list(GET parts 1 says)
    list(SUBLIST parts 2 -1 args)
    execute_process(COMMAND ${GAME} ${args} --data-dir ${WORK}/data
        RESULT_VARIABLE code ERROR_VARIABLE err OUTPUT_QUIET)
    string(FIND "${err}" "${says}" at)
    if(NOT code EQUAL want OR at EQUAL -1)
        message(FATAL_ERROR "${args}: exit ${code} (want ${want}), stderr:\n${err}")
    endif()
endforeach()
