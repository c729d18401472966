#pragma once

#include <memory>

// The process's last steps. Once the program has written and closed all it
// keeps (documents, settings, logs) and only its windows and engine are left
// to go, memory that the process's end hands back anyway need not be freed
// piece by piece first: a large imported drawing's records are tens of
// thousands of allocations, freed one by one in some milliseconds.
namespace ProcessEnd {

// From now on the process only tears down. Called after the event loop has
// returned, before the top window and the engine are destroyed.
void begin();
bool ending();
// While the process is ending, what p owns is held to the end and not freed
// (nothing written depends on it); before that, p is released here.
void keep(std::shared_ptr<void> p);

} // namespace ProcessEnd
