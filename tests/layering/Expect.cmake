# Runs the include checker on a fixture tree and compares what it prints with the tree's
# expected.txt: the checker must find exactly the faults planted there.
execute_process(COMMAND ${CHECKER} ${TREE} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
file(READ ${TREE}/expected.txt expected)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "the checker answered ${rc} on a tree with faults:\n${out}")
endif()
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "the checker printed:\n${out}\nexpected:\n${expected}")
endif()
