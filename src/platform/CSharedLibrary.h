#pragma once

#include <memory>
#include <string>

// A shared library opened when it is first needed rather than as the program
// starts. libldap brings TLS with it and sets TLS up as it loads, and the
// window need not wait for that before it first shows. A library that cannot
// be opened, or lacks a function, ends the program as a library missing at
// start would: the loader's message on standard error and status 127.
class CSharedLibrary {
public:
    explicit CSharedLibrary(const char* soname);

    void* Function(const char* name) const;

private:
    struct SCloser {
        void operator()(void* handle) const;
    };

    [[noreturn]] void Fail(const char* what) const;

    std::string m_soname;
    std::unique_ptr<void, SCloser> m_handle;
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
