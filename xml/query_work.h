#pragma once

#include <cstddef>

// Element expansions that queryFirst has made on this thread so far. Its walk expands each
// element at most once per step of the path, however many ways ".." steps lead back to it.
size_t queryFirstExpansions();
