#pragma once

// The hand-over from a program's quick start, which does the plain cases without Qt, to its full
// form over Qt, installed apart (in the build tree and in an installation alike, at the same
// path relative to the quick start's folder).
namespace FullProgram {

// Replaces this process with the program at relativePath from the folder of this process's
// executable, with the same arguments (argv, ending in a null pointer, argv[0] included) and
// environment. Returns only when that program cannot be started, after saying so on standard
// error ("NAME: cannot start PATH: reason", NAME from argv[0], else name): the status to exit with.
int handOver(char** argv, const char* relativePath, const char* name);

} // namespace FullProgram
