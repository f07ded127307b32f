// The picture decoder's library compiled into the fuzz target, so that libFuzzer sees its
// branches (the game links the system's build of the same source).
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
