# Exit codes of the game: 2 for a bad command line, script or first scene, 1 for a failed
# expectation.
# -DGAME=<puppyyard> -DWORK=<folder>. Cases: exit code|stderr text|arguments, comma-separated.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/bad.txt "wait 1\nfly away\n")
file(WRITE ${WORK}/fails.txt "frames 2\nexpect scene Elsewhere\n")
# Hostile scripts and command lines: each refused with exit 2, never run for ever.
file(WRITE ${WORK}/tiny.txt "expect pref float k 1e-40\n")
file(WRITE ${WORK}/forever.txt "wait 1e30\n")
file(WRITE ${WORK}/endless.txt "frames 9223372036854775806\n")
# Damaged first scenes, as --assets folders.
file(WRITE ${WORK}/huge/scenes/Launch.json
    "{\"objects\": [{\"name\": \"a\", \"transform\": {\"position\": [0, 1e999, 0]}}]}")
string(REPEAT "{\"name\": \"n\", \"children\": [" 5000 open)
string(REPEAT "]}" 5000 close)
file(WRITE ${WORK}/deep/scenes/Launch.json "{\"objects\": [${open}${close}]}")
set(cases
    "2|unknown option|--bogus"
    "2|--window|--headless,--window,12"
    "2|bad.txt:2: unknown command 'fly'|--headless,--script,${WORK}/bad.txt"
    "1|fails.txt:2: expect scene Elsewhere: the active scene is 'Demo'|--headless,--scene,Demo,--script,${WORK}/fails.txt"
    "2|no scene 'Nowhere'|--headless,--scene,Nowhere,--frames,1"
    "2|tiny.txt:1: '1e-40' is out of the range of a float|--headless,--scene,Demo,--script,${WORK}/tiny.txt"
    "2|not a regular file|--headless,--scene,Demo,--script,${WORK}"
    "2|/dev/zero: not a regular file|--headless,--scene,Demo,--script,/dev/zero"
    "2|forever.txt:1: 1e30 seconds is over the limit|--headless,--scene,Demo,--script,${WORK}/forever.txt"
    "2|endless.txt:1: 9223372036854775806 frames is over the limit|--headless,--scene,Demo,--script,${WORK}/endless.txt"
    "2|--frames: 9223372036854775807 frames is over the limit|--headless,--frames,9223372036854775807"
    "2|--fixed-dt|--headless,--fixed-dt,1e-40"
    "2|--dump-state: could not write|--headless,--scene,Demo,--frames,1,--dump-state,${WORK}/bad.txt/state.json"
    "2|scenes/Launch.json: key 'position'|--headless,--frames,1,--assets,${WORK}/huge"
    "2|scenes/Launch.json: key 'children': nests deeper than 256|--headless,--frames,1,--assets,${WORK}/deep")
foreach(c ${cases})
    string(REPLACE "|" ";" parts "${c}")
    string(REPLACE "," ";" parts "${parts}")
    list(GET parts 0 want)
    list(GET parts 1 says)
    list(SUBLIST parts 2 -1 args)
    # Every case ends by itself in seconds; the time limit catches one that hangs.
    execute_process(COMMAND ${GAME} ${args} --data-dir ${WORK}/data
        RESULT_VARIABLE code ERROR_VARIABLE err OUTPUT_QUIET TIMEOUT 30)
    string(FIND "${err}" "${says}" at)
    if(NOT code EQUAL want OR at EQUAL -1)
        message(FATAL_ERROR "${args}: exit ${code} (want ${want}), stderr:\n${err}")
    endif()
endforeach()
