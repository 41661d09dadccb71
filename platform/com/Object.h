#pragma once
// Implementing components: reference counting, QueryInterface over each listed interface and the
// interfaces it extends, the per-library count of live objects and locks, and class factories.
//
// A class lists its interfaces with its default interface first:
//     class UxGeContext : public com::Object<UxModule, IUxGeContext> { ... };
// The default interface also answers for IDispatch and IUnknown.
#include <atomic>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"

namespace com {

// The count of live objects and locks of one component library.
class Module {
public:
    void Lock() { count_.fetch_add(1, std::memory_order_relaxed); }
    void Unlock() { count_.fetch_sub(1, std::memory_order_acq_rel); }
    long LockCount() const { return count_.load(std::memory_order_acquire); }

private:
    std::atomic<long> count_{0};
};

// The module tag of objects that belong to no component library (programs, tests).
struct NoModule {
    static Module& Get() {
        static Module module;
        return module;
    }
};

namespace detail {

// Finds `riid` in the chain of interface I (I, I::Base, ...) and casts `self` to it. IUnknown and
// IDispatch end every chain and are answered before any chain is walked, so they are not compared
// again here.
template <class I, class Self>
void* FindInChain([[maybe_unused]] Self* self, [[maybe_unused]] REFIID riid) {
    if constexpr (std::is_same_v<I, IUnknown> || std::is_same_v<I, IDispatch>) {
        return nullptr;
    } else {
        I* p = static_cast<I*>(self);
        if (riid == I::iid) return p;
        return FindInChain<typename I::Base>(p, riid);
    }
}

template <class... Is>
struct FirstDispatch;
template <>
struct FirstDispatch<> {
    using type = void;
};
template <class I, class... Rest>
struct FirstDispatch<I, Rest...> {
    using type = std::conditional_t<std::is_base_of_v<IDispatch, I>, I, typename FirstDispatch<Rest...>::type>;
};

template <class... Is>
constexpr bool kHasDispatch = !std::is_void_v<typename FirstDispatch<Is...>::type>;

// The interfaces an object implements, as its bases.
template <bool hasDispatch, class... Is>
class InterfaceBases : public Is... {};

// When one of them extends IDispatch, its late-binding members are answered here for all of them:
// there are no type libraries on this platform (see Interfaces.h), so no name is known and no
// member can be invoked by number.
template <class... Is>
class InterfaceBases<true, Is...> : public Is... {
public:
    HRESULT GetTypeInfoCount(UINT* pctinfo) override {
        if (!pctinfo) return E_POINTER;
        *pctinfo = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override {
        if (!ppTInfo) return E_POINTER;
        *ppTInfo = nullptr;
        return TYPE_E_ELEMENTNOTFOUND;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }
};

}  // namespace detail

template <class ModuleTag, class Default, class... Others>
class Object : public detail::InterfaceBases<detail::kHasDispatch<Default, Others...>, Default, Others...> {
public:
    Object() { ModuleTag::Get().Lock(); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { ModuleTag::Get().Unlock(); }

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = FindInterface(riid);
        if (!*ppv) {
            const HRESULT hr = QueryExtraInterface(riid, ppv);
            if (FAILED(hr) || !*ppv) {
                *ppv = nullptr;
                return E_NOINTERFACE;
            }
            return S_OK;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
    ULONG Release() override {
        const ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) delete this;
        return left;
    }

    // The object as its default interface, without a new reference.
    Default* DefaultInterface() { return static_cast<Default*>(this); }
    IUnknown* Identity() { return static_cast<Default*>(this); }

protected:
    // For interfaces answered by something other than this object's own bases; the answer must
    // carry its own reference.
    virtual HRESULT QueryExtraInterface(REFIID, void** ppv) {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }

private:
    void* FindInterface(REFIID riid) {
        if (riid == IID_IUnknown) return Identity();
        if (riid == IID_IDispatch) {
            using Dispatch = typename detail::FirstDispatch<Default, Others...>::type;
            if constexpr (!std::is_void_v<Dispatch>) return static_cast<IDispatch*>(static_cast<Dispatch*>(this));
            return nullptr;
        }
        void* found = detail::FindInChain<Default>(this, riid);
        ((found = found ? found : detail::FindInChain<Others>(this, riid)), ...);
        return found;
    }

    std::atomic<ULONG> refs_{0};
};

// Creates an object and hands it out with one reference. FinalConstruct, when the class has one,
// runs after construction; a failure there destroys the object and gives null.
template <class T, class... Args>
ComPtr<T> MakeObject(Args&&... args) {
    T* raw = new (std::nothrow) T(std::forward<Args>(args)...);
    if (!raw) return nullptr;
    ComPtr<T> object(raw);
    if constexpr (requires(T & t) { t.FinalConstruct(); }) {
        if (FAILED(object->FinalConstruct())) return nullptr;
    }
    return object;
}

// Creates an object and answers one of its interfaces, as a class factory does.
template <class T>
HRESULT CreateObject(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    ComPtr<T> object;
    try {
        object = MakeObject<T>();
    } catch (...) {
        return ResultFromCurrentException();
    }
    if (!object) return E_OUTOFMEMORY;
    return object->QueryInterface(riid, ppv);
}

using CreateInstanceFunction = HRESULT (*)(REFIID riid, void** ppv);

// The class factory of one class of a library; counts as a live object of that library.
template <class ModuleTag>
class ClassFactory final : public Object<ModuleTag, IClassFactory> {
public:
    explicit ClassFactory(CreateInstanceFunction create) : create_(create) {}

    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        return create_(riid, ppv);
    }
    HRESULT LockServer(BOOL lock) override {
        if (lock)
            ModuleTag::Get().Lock();
        else
            ModuleTag::Get().Unlock();
        return S_OK;
    }

private:
    CreateInstanceFunction create_;
};

}  // namespace com
