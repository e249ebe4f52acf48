# Runs one libFuzzer target for a bounded time; new inputs go to WORK, SEEDS is read only. A file
# SEEDS.options beside the seeds may hold flags of that target ('#' starts a comment), given after
# the defaults so that they win.
file(MAKE_DIRECTORY ${WORK})
set(dirs ${WORK})
if(EXISTS ${SEEDS})
    list(APPEND dirs ${SEEDS})
endif()
# An input slower than TIMEOUT seconds is a failure (libFuzzer writes it as timeout-*).
if(NOT TIMEOUT)
    set(TIMEOUT 20)
endif()
set(options -max_total_time=${SECONDS} -timeout=${TIMEOUT} -rss_limit_mb=2048 -print_final_stats=1)
if(MAX_LEN)
    list(APPEND options -max_len=${MAX_LEN})
endif()
set(extra "")
if(EXISTS ${SEEDS}.options)
    file(READ ${SEEDS}.options text)
    string(REGEX REPLACE "#[^\n]*" "" text "${text}")
    separate_arguments(extra UNIX_COMMAND "${text}")
endif()
execute_process(
    COMMAND ${EXE} ${options} ${extra} -artifact_prefix=${WORK}/ ${dirs}
    RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "fuzzer ${EXE} found a failing input (exit ${rc}); see ${WORK}")
endif()
