# Runs one libFuzzer target for a bounded time; new inputs go to WORK, SEEDS is read only.
file(MAKE_DIRECTORY ${WORK})
set(dirs ${WORK})
if(EXISTS ${SEEDS})
    list(APPEND dirs ${SEEDS})
endif()
execute_process(
    COMMAND ${EXE} -max_total_time=${SECONDS} -timeout=20 -rss_limit_mb=2048 -print_final_stats=1
            -artifact_prefix=${WORK}/ ${dirs}
    RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "fuzzer ${EXE} found a failing input (exit ${rc}); see ${WORK}")
endif()
