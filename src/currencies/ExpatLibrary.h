#pragma once

// expat, loaded by the first rates document to read: kvx converts without it,
// and a conversion should not pay for mapping and relocating a library that it
// never calls.

#include <expat.h>

namespace kvx {

struct ExpatLibrary {
    decltype(&XML_ParserCreate) parserCreate = nullptr;
    decltype(&XML_ParserFree) parserFree = nullptr;
    decltype(&XML_SetUserData) setUserData = nullptr;
    decltype(&XML_SetStartElementHandler) setStartElementHandler = nullptr;
    decltype(&XML_SetElementHandler) setElementHandler = nullptr;
    decltype(&XML_SetCharacterDataHandler) setCharacterDataHandler = nullptr;
    decltype(&XML_SetStartDoctypeDeclHandler) setStartDoctypeDeclHandler = nullptr;
    decltype(&XML_StopParser) stopParser = nullptr;
    decltype(&XML_Parse) parse = nullptr;
};

// Null when the library or one of its functions cannot be found: the document
// then reads as unusable.
const ExpatLibrary* LoadExpat();

} // namespace kvx
