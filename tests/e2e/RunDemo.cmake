# Plays the demo script headless and checks the state it leaves behind.
# -DGAME=<puppyyard> -DSCRIPT=<demo.txt> -DWORK=<folder>
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(
    COMMAND ${GAME} --headless --script ${SCRIPT} --data-dir ${WORK}/data --shots-dir ${WORK}/out
        --seed 7 --dump-state ${WORK}/final.json
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "puppyyard exited with ${code}:\n${out}\n${err}")
endif()
file(READ ${WORK}/final.json dump)
string(JSON scene GET "${dump}" activeScene)
string(JSON taps GET "${dump}" prefs demo.taps value)
string(JSON kind GET "${dump}" prefs demo.taps kind)
if(NOT scene STREQUAL "Demo" OR NOT taps EQUAL 3 OR NOT kind STREQUAL "int")
    message(FATAL_ERROR "unexpected final state: scene '${scene}', taps ${taps} (${kind})")
endif()
if(NOT EXISTS ${WORK}/out/demo-state.json)
    message(FATAL_ERROR "the script's own dump is missing")
endif()
