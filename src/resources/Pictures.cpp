// The pictures and icons are this library's whole content: Qt compiles them into
// a resource object beside it, and a static library needs a source of its own.
