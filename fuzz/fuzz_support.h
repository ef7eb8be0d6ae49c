// What the fuzz targets share: a scratch directory that the program routines
// run in and may not leave, and the end of a program run turned into a return
// to the harness.
//
// The routines under test are the programs' own, called as their main calls
// them. Where a program would end (a fatal error, the usage text), the
// platform's end-of-run hook throws back to runAsProgram, which gives the exit
// code. Every file operation goes through a table that refuses host paths
// outside the scratch directory (a batch line "DEL C:\*.*" touches nothing
// else), limits the opens of one run (a batch that loops by GOTO ends), and
// closes what a run left open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace fuzz_support {

// Once, from LLVMFuzzerInitialize: makes a fresh scratch directory (below
// TMPDIR, /tmp by default), makes it the current directory, and puts the
// confining file table and the end-of-run hook in place.
void setUp();

// The DOS full name of a file in the scratch directory ("C:\TMP\...\A.TGA").
std::string dosNameOf(const std::string& name);

// Writes (or replaces) a file in the scratch directory; removes one.
void writeScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size);
void removeScratchFile(const std::string& name);

// Runs the routines as one program run: the exit code when they end the
// program, -1 when they return. Files left open by the run are closed.
int runAsProgram(const std::function<void()>& routines);

}  // namespace fuzz_support
