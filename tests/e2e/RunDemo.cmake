# Plays the demo script headless and checks the state it leaves behind.
# -DGAME=<puppyyard> -DSCRIPT=<demo.txt> -DWORK=<folder> [-DXVFB=<xvfb-run>: in a window
# on a virtual X display instead of headless]
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
if(XVFB)
    set(launch ${XVFB} -a -s "-screen 0 1280x720x24" ${GAME})
else()
    set(launch ${GAME} --headless)
endif()
set(launch ${launch} --scene Demo)
execute_process(
    COMMAND ${launch} --script ${SCRIPT} --data-dir ${WORK}/data --shots-dir ${WORK}/out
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
foreach(shot demo-start.png demo-taps.png)
    if(NOT EXISTS ${WORK}/out/${shot})
        message(FATAL_ERROR "the screenshot ${shot} is missing")
    endif()
endforeach()
