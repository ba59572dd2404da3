#pragma once
// Resources compiled into the program (resources/resources.txt).
#include <span>

#include "foundation/text/String.h"
#include "resources/EmbeddedResources.h"

// The bytes of text resource `number`, exactly as stored; empty when there is
// no text resource of that number.
String LoadTextResource(int number);
String LoadTextResource(resources::ResourceTable table, int number);

// The bytes of the picture resource `number` ("PNG"); empty when there is none.
// The bytes live as long as the program.
std::span<const unsigned char> LoadBinaryResource(int number);
std::span<const unsigned char> LoadBinaryResource(resources::ResourceTable table, int number);
