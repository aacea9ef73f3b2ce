#include "win32/presetedit/knob_accessible.h"

#include "win32/presetedit/knob_control.h"

#include <cwchar>
#include <string>

namespace presetedit::win32 {

namespace {

bool isSelf(const VARIANT& child) {
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

HRESULT textAnswer(const std::wstring& text, BSTR* answer) {
    *answer = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *answer != nullptr ? S_OK : E_OUTOFMEMORY;
}

} // namespace

KnobAccessible::KnobAccessible(KnobControl& control) : knob(&control) {
    if (FAILED(CreateStdAccessibleObject(control.handle(), OBJID_CLIENT, __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&standardObject)))) {
        standardObject = nullptr;
    }
}

KnobAccessible::~KnobAccessible() {
    detach();
}

void KnobAccessible::detach() {
    knob = nullptr;
    if (standardObject != nullptr) {
        standardObject->Release();
        standardObject = nullptr;
    }
}

IAccessible* KnobAccessible::standard() const {
    return knob != nullptr ? standardObject : nullptr;
}

HRESULT KnobAccessible::QueryInterface(REFIID id, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    if (id == __uuidof(IUnknown) || id == __uuidof(IDispatch) || id == __uuidof(IAccessible)) {
        *object = static_cast<IAccessible*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG KnobAccessible::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&references));
}

ULONG KnobAccessible::Release() {
    const LONG left = InterlockedDecrement(&references);
    if (left == 0) {
        delete this;
    }
    return static_cast<ULONG>(left);
}

HRESULT KnobAccessible::GetTypeInfoCount(UINT* count) {
    *count = 0;
    return S_OK;
}

HRESULT KnobAccessible::GetTypeInfo(UINT, LCID, ITypeInfo**) {
    return E_NOTIMPL;
}

HRESULT KnobAccessible::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return E_NOTIMPL;
}

HRESULT KnobAccessible::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                               UINT*) {
    return E_NOTIMPL;
}

HRESULT KnobAccessible::get_accName(VARIANT child, BSTR* name) {
    if (knob == nullptr) {
        return RPC_E_DISCONNECTED;
    }
    return isSelf(child) ? textAnswer(knob->name(), name) : E_INVALIDARG;
}

HRESULT KnobAccessible::get_accValue(VARIANT child, BSTR* value) {
    if (knob == nullptr) {
        return RPC_E_DISCONNECTED;
    }
    return isSelf(child) ? textAnswer(knob->valueText(), value) : E_INVALIDARG;
}

HRESULT KnobAccessible::get_accDescription(VARIANT child, BSTR* description) {
    if (knob == nullptr) {
        return RPC_E_DISCONNECTED;
    }
    return isSelf(child) ? textAnswer(knob->Description(), description) : E_INVALIDARG;
}

HRESULT KnobAccessible::get_accRole(VARIANT child, VARIANT* role) {
    if (knob == nullptr) {
        return RPC_E_DISCONNECTED;
    }
    if (!isSelf(child)) {
        return E_INVALIDARG;
    }
    role->vt = VT_I4;
    role->lVal = ROLE_SYSTEM_SLIDER;
    return S_OK;
}

HRESULT KnobAccessible::put_accValue(VARIANT child, BSTR value) {
    if (knob == nullptr) {
        return RPC_E_DISCONNECTED;
    }
    if (!isSelf(child) || value == nullptr) {
        return E_INVALIDARG;
    }
    wchar_t* end = nullptr;
    const long position = std::wcstol(value, &end, 10);
    if (end == value || *end != L'\0') {
        return E_INVALIDARG;
    }
    knob->model().SetPosition(static_cast<int>(position));
    return S_OK;
}

// The rest is the standard object's, while the knob lives.
template <typename Call> HRESULT KnobAccessible::standardAnswer(Call call) const {
    if (IAccessible* base = standard()) {
        return call(*base);
    }
    return RPC_E_DISCONNECTED;
}

HRESULT KnobAccessible::get_accParent(IDispatch** parent) {
    return standardAnswer([&](IAccessible& base) { return base.get_accParent(parent); });
}

HRESULT KnobAccessible::get_accChildCount(long* count) {
    return standardAnswer([&](IAccessible& base) { return base.get_accChildCount(count); });
}

HRESULT KnobAccessible::get_accChild(VARIANT child, IDispatch** object) {
    return standardAnswer([&](IAccessible& base) { return base.get_accChild(child, object); });
}

HRESULT KnobAccessible::get_accState(VARIANT child, VARIANT* state) {
    return standardAnswer([&](IAccessible& base) { return base.get_accState(child, state); });
}

HRESULT KnobAccessible::get_accHelp(VARIANT child, BSTR* help) {
    return standardAnswer([&](IAccessible& base) { return base.get_accHelp(child, help); });
}

HRESULT KnobAccessible::get_accHelpTopic(BSTR* file, VARIANT child, long* topic) {
    return standardAnswer(
        [&](IAccessible& base) { return base.get_accHelpTopic(file, child, topic); });
}

HRESULT KnobAccessible::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
    return standardAnswer(
        [&](IAccessible& base) { return base.get_accKeyboardShortcut(child, shortcut); });
}

HRESULT KnobAccessible::get_accFocus(VARIANT* child) {
    return standardAnswer([&](IAccessible& base) { return base.get_accFocus(child); });
}

HRESULT KnobAccessible::get_accSelection(VARIANT* children) {
    return standardAnswer([&](IAccessible& base) { return base.get_accSelection(children); });
}

HRESULT KnobAccessible::get_accDefaultAction(VARIANT child, BSTR* action) {
    return standardAnswer(
        [&](IAccessible& base) { return base.get_accDefaultAction(child, action); });
}

HRESULT KnobAccessible::accSelect(long flags, VARIANT child) {
    return standardAnswer([&](IAccessible& base) { return base.accSelect(flags, child); });
}

HRESULT KnobAccessible::accLocation(long* left, long* top, long* width, long* height,
                                    VARIANT child) {
    return standardAnswer(
        [&](IAccessible& base) { return base.accLocation(left, top, width, height, child); });
}

HRESULT KnobAccessible::accNavigate(long direction, VARIANT start, VARIANT* end) {
    return standardAnswer(
        [&](IAccessible& base) { return base.accNavigate(direction, start, end); });
}

HRESULT KnobAccessible::accHitTest(long left, long top, VARIANT* child) {
    return standardAnswer([&](IAccessible& base) { return base.accHitTest(left, top, child); });
}

HRESULT KnobAccessible::accDoDefaultAction(VARIANT child) {
    return standardAnswer([&](IAccessible& base) { return base.accDoDefaultAction(child); });
}

HRESULT KnobAccessible::put_accName(VARIANT child, BSTR name) {
    return standardAnswer([&](IAccessible& base) { return base.put_accName(child, name); });
}

} // namespace presetedit::win32
