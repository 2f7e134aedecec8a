// Windows only: small owners for COM objects, strings and the apartment.
#pragma once

#ifndef _WIN32
#error "win32_com.h is for the Windows implementations only"
#endif

#include "win32_text.h"

#include <objbase.h>
#include <oleauto.h>

namespace qor::platform::win32 {

// The calling thread in a COM apartment for the lifetime of the object; a thread that already
// is in one stays as it is.
class ComApartment {
public:
    ComApartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComApartment() {
        if (SUCCEEDED(result_))
            CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    HRESULT result_;
};

// Releases a COM interface when it goes out of scope.
template <class T>
class ComRef {
public:
    ComRef() = default;
    ~ComRef() {
        if (p_)
            p_->Release();
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;

    T** out() { return &p_; }
    void** outVoid() { return reinterpret_cast<void**>(&p_); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

// A BSTR made from UTF-8, freed when it goes out of scope.
class Bstr {
public:
    explicit Bstr(const std::string& utf8) : value_(SysAllocString(widen(utf8).c_str())) {}
    ~Bstr() { SysFreeString(value_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;

    BSTR get() const { return value_; }

private:
    BSTR value_;
};

} // namespace qor::platform::win32
