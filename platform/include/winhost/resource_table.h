// The resource directory the resource compiler links into a program or library: one entry per
// resource, its bytes in the image's read-only data.
#pragma once

#include <cstdint>

struct WinhostResource {
    const char16_t* typeName;  // upper case, or null for an integer type
    uint16_t typeId;
    const char16_t* name;  // upper case, or null for an integer id
    uint16_t nameId;
    uint16_t language;
    const unsigned char* begin;
    const unsigned char* end;
};

struct WinhostResourceDirectory {
    uint32_t count;
    const WinhostResource* entries;
};

extern "C" const WinhostResourceDirectory winhost_resources;
