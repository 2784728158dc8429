/*
 * Registers the component that turns touch messages into events.
 */
#include "home/puppy/MainTouchEventDelegate.h"

ENGINE_REGISTER(MainTouchEventDelegate)
