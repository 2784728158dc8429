/*
 * Registers the Capture component, whose whole behaviour sits inline in its class.
 */
#include "framework/app/Capture.h"

ENGINE_REGISTER(Capture)
