#pragma once
// A small Wine-style prefix for the fuzz targets, made once per process:
// C: -> <root>/drive_c with a few folders and files, Z: -> /, and the
// current folder inside C:.

#include <string>

struct TFuzzPrefix {
    std::string root;
    std::string driveC;   // canonical host path of C:'s root
};

const TFuzzPrefix& FuzzPrefix();
