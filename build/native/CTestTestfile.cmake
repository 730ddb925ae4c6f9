# CMake generated Testfile for 
# Source directory: /work/main
# Build directory: /work/main/build/native
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
include("/work/main/build/native/win32_tests.cmake")
subdirs("database")
subdirs("tools")
subdirs("signatures")
subdirs("tests")
subdirs("bench")
