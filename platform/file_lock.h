#pragma once

#include <cstdio>

// Advisory lock over the whole file for the duration of a read; other processes that take the
// same lock wait for it. Retried once a second; after ten failed tries it gives up and answers
// false, and the caller reads anyway.
bool lockWholeFile(std::FILE* file);
bool lockWholeFile(int descriptor);
void unlockWholeFile(std::FILE* file);
void unlockWholeFile(int descriptor);
