#pragma once

// Parts of the program that bring many or large libraries with them are
// built as modules of their own and loaded the first time they are needed,
// so that a start does not pay for them.
namespace LoadableModule {

// The module file (e.g. "libbeamdesk_opencvio.so") opened from beside the
// program, or from the build's application folder for programs built
// elsewhere (tests, benchmarks); null when it is not found or does not load,
// which goes to the log, naming it by what.
void* open(const char* file, const char* what);

} // namespace LoadableModule
