#pragma once
// The platform module's public face: the command line, the main loop (window or headless),
// input scripts, the state dump and the host for end-to-end tests.
#include "engine/platform/Host.h"
#include "engine/platform/HostOptions.h"
#include "engine/platform/ScriptRunner.h"
#include "engine/platform/StateDump.h"
#include "engine/platform/TestHost.h"
