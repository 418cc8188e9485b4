# SoakTest.cmake — read by ctest after the game tests are listed: the CI soak gets the
# label "soak" (ctest -L soak runs it alone, -LE soak leaves it out), takes two
# processors of ctest's share, and has room for a slow machine under the sanitizers.
set_tests_properties(Soak.EightSeeds PROPERTIES LABELS soak PROCESSORS 2 TIMEOUT 600)
