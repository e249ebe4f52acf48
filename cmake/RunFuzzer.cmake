# Runs one libFuzzer target for a bounded time; new inputs go to WORK, SEEDS is read only. A file
# SEEDS.options beside the seeds may hold flags of that target ('#' starts a comment), given after
# the defaults so that they win.
file(MAKE_DIRECTORY ${WORK})
set(dirs ${WORK})
if(EXISTS ${SEEDS})
    list(APPEND dirs ${SEEDS})
endif()
set(extra "")
if(EXISTS ${SEEDS}.options)
    file(READ ${SEEDS}.options text)
    string(REGEX REPLACE "#[^\n]*" "" text "${text}")
    separate_arguments(extra UNIX_COMMAND "${text}")
endif()
execute_process(
    COMMAND ${EXE} -max_total_time=${SECONDS} -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 ${extra}
            -artifact_prefix=${WORK}/ ${dirs}
    RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "fuzzer ${EXE} found a failing input (exit ${rc}); see ${WORK}")
endif()
