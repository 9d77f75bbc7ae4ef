#pragma once

// A shared library opened when it is first needed rather than as the program
// starts. libldap brings TLS with it and sets TLS up as it loads, and the
// window need not wait for that before it first shows. A library that cannot
// be opened, or lacks a function, ends the program as a library missing at
// start would: the loader's message on standard error and status 127.
//
// The library stays open until the process ends, and so does this holder:
// objects destroyed at exit (a session kept in a static) may still call
// the library, and the library keeps its own state in its globals.
class CSharedLibrary {
public:
    // soname: a string that lives as long as the process (a literal).
    explicit CSharedLibrary(const char* soname);
    CSharedLibrary(const CSharedLibrary&) = delete;
    CSharedLibrary& operator=(const CSharedLibrary&) = delete;

    void* Function(const char* name) const;

private:
    [[noreturn]] void Fail(const char* what) const;

    const char* m_soname;
    void* m_handle;
};

// Defines the function `name`, declared by the library's own header, as a
// call of the library's function, looked up at its first call; library is
// an expression giving the CSharedLibrary.
#define QUOR_FORWARD_TO(library, result, name, parameters, arguments)                               \
    extern "C" result name parameters                                                               \
    {                                                                                               \
        static const auto function = reinterpret_cast<decltype(&name)>((library).Function(#name)); \
        return function arguments;                                                                  \
    }
