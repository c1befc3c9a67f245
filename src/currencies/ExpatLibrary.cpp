#include "currencies/ExpatLibrary.h"

#include <dlfcn.h>
#include <type_traits>

namespace kvx {

const ExpatLibrary* LoadExpat() {
    static const ExpatLibrary expat = [] {
        ExpatLibrary found;
        void* library = ::dlopen("libexpat.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            ::dlerror();
            return found;
        }
        const auto find = [library](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                ::dlsym(library, name));
        };
        find(found.parserCreate, "XML_ParserCreate");
        find(found.parserFree, "XML_ParserFree");
        find(found.setUserData, "XML_SetUserData");
        find(found.setStartElementHandler, "XML_SetStartElementHandler");
        find(found.setElementHandler, "XML_SetElementHandler");
        find(found.setCharacterDataHandler, "XML_SetCharacterDataHandler");
        find(found.setStartDoctypeDeclHandler, "XML_SetStartDoctypeDeclHandler");
        find(found.stopParser, "XML_StopParser");
        find(found.parse, "XML_Parse");
        return found;
    }();
    const bool complete = expat.parserCreate && expat.parserFree && expat.setUserData &&
                          expat.setStartElementHandler && expat.setElementHandler &&
                          expat.setCharacterDataHandler && expat.setStartDoctypeDeclHandler &&
                          expat.stopParser && expat.parse;
    return complete ? &expat : nullptr;
}

} // namespace kvx
