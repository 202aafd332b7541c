// What a program that searches does once, at its start.
#pragma once

namespace textsearch {

// Raises the process's soft limit of open descriptors to its hard limit,
// where the host has such limits, as many tools do: a search then keeps more
// folder handles and files open at once. Changes nothing where it cannot.
void RaiseOpenFileLimit();

}  // namespace textsearch
