// IDirectDrawClipper: the window whose client area limits blits onto the surface it is set on.
#include "platform/portable/ddraw/objects.h"

namespace portable {

HRESULT ClipperObject::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!(iid == IID_IUnknown) && !(iid == IID_IDirectDrawClipper)) return E_NOINTERFACE;
    AddRef();
    *object = static_cast<IDirectDrawClipper*>(this);
    return S_OK;
}

ULONG ClipperObject::AddRef() {
    return ++references_;
}

ULONG ClipperObject::Release() {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}

HRESULT ClipperObject::SetHWnd(DWORD flags, HWND window) {
    if (flags != 0) return DDERR_INVALIDPARAMS;
    window_ = window;
    return DD_OK;
}

HRESULT ClipperObject::GetHWnd(HWND* window) {
    if (!window) return DDERR_INVALIDPARAMS;
    *window = window_;
    return DD_OK;
}

}  // namespace portable
