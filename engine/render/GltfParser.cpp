// The glTF parser and writer, built here over RapidJSON: its JSON reader is several times
// quicker than the one the system library is built with, and the JSON is most of the time
// a puppy takes to load. Images are decoded by our own reader (see GltfModel.cpp).
#define TINYGLTF_IMPLEMENTATION
#include "engine/render/TinyGltf.h"
