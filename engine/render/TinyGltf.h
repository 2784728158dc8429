#pragma once
// The glTF parser as this engine builds it (GltfParser.cpp): RapidJSON for the JSON, no
// image codecs of its own. Everything that includes the parser includes it through here, so
// its classes are the same in every file.
#define TINYGLTF_USE_RAPIDJSON
#define TINYGLTF_USE_RAPIDJSON_CRTALLOCATOR
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>
