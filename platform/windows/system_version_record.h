#pragma once

#include "platform/windows/windows_api.h"

#include "platform/system_version.h"

// The version answer for the record GetVersionExA filled; null when it could not be read.
// The USB tree is walked on NT 5 and every later NT: the host controller and hub requests of
// the walk exist on all of them.
SystemVersion systemVersionFromRecord(const OSVERSIONINFOA* record);
