/*
 * Implements the shared part of the graphics fake: reference counts, scripted answers, ownership
 * of the fake objects, and the Direct3D object a test starts from. Direct3DCreate8 finds the
 * current FakeGraphics through a static pointer and makes the Direct3D object, whose CreateDevice
 * makes devices, which in turn make buffers. A scriptable method runs Begin, Decide and Finish in
 * that order: the first builds the record, the second takes a result from the scripts, the third
 * logs it. Objects stay in the FakeGraphics vectors after their count reaches zero, so late calls
 * on them can be reported.
 */
#include "support/FakeGraphics.h"

#include <algorithm>
#include <array>
#include <string>

namespace felvaro::test {

namespace {

// Every method that returns an HRESULT, as the log names it.
constexpr std::array<std::string_view, 44> s_answerableMethods = {
    "IDirect3D8::GetAdapterDisplayMode",
    "IDirect3D8::CheckDeviceType",
    "IDirect3D8::CheckDeviceFormat",
    "IDirect3D8::GetDeviceCaps",
    "IDirect3D8::CreateDevice",
    "IDirect3DDevice8::TestCooperativeLevel",
    "IDirect3DDevice8::GetDirect3D",
    "IDirect3DDevice8::GetDeviceCaps",
    "IDirect3DDevice8::Reset",
    "IDirect3DDevice8::Present",
    "IDirect3DDevice8::CreateVertexBuffer",
    "IDirect3DDevice8::CreateIndexBuffer",
    "IDirect3DDevice8::BeginScene",
    "IDirect3DDevice8::EndScene",
    "IDirect3DDevice8::Clear",
    "IDirect3DDevice8::SetTransform",
    "IDirect3DDevice8::GetTransform",
    "IDirect3DDevice8::SetViewport",
    "IDirect3DDevice8::GetViewport",
    "IDirect3DDevice8::SetMaterial",
    "IDirect3DDevice8::GetMaterial",
    "IDirect3DDevice8::SetLight",
    "IDirect3DDevice8::GetLight",
    "IDirect3DDevice8::LightEnable",
    "IDirect3DDevice8::GetLightEnable",
    "IDirect3DDevice8::SetRenderState",
    "IDirect3DDevice8::GetRenderState",
    "IDirect3DDevice8::SetTexture",
    "IDirect3DDevice8::GetTextureStageState",
    "IDirect3DDevice8::SetTextureStageState",
    "IDirect3DDevice8::DrawPrimitive",
    "IDirect3DDevice8::DrawIndexedPrimitive",
    "IDirect3DDevice8::SetVertexShader",
    "IDirect3DDevice8::GetVertexShader",
    "IDirect3DDevice8::SetStreamSource",
    "IDirect3DDevice8::SetIndices",
    "IDirect3DVertexBuffer8::GetDevice",
    "IDirect3DVertexBuffer8::Lock",
    "IDirect3DVertexBuffer8::Unlock",
    "IDirect3DVertexBuffer8::GetDesc",
    "IDirect3DIndexBuffer8::GetDevice",
    "IDirect3DIndexBuffer8::Lock",
    "IDirect3DIndexBuffer8::Unlock",
    "IDirect3DIndexBuffer8::GetDesc",
};

// The comparison is exact and includes the interface, so "Reset" alone does not match
// "IDirect3DDevice8::Reset".
bool IsAnswerable(std::string_view method) {
    return std::find(s_answerableMethods.begin(), s_answerableMethods.end(), method) !=
           s_answerableMethods.end();
}

// The address is printed in decimal, the same number args holds for that pointer, so a message can
// be matched with the log.
std::string Describe(const FakeObject& object) {
    return std::string(object.InterfaceName()) + " at " + std::to_string(FakeArg(object.Self())) +
           ": count " + std::to_string(object.RefCount());
}

// A template because each vector holds a different object type. The text in held is shared between
// calls, so the separator is right across lists too: it is left out only before the very first
// object.
template <class Objects> void ListHeld(const Objects& objects, std::string& held) {
    for (const auto& object : objects) {
        if (object->RefCount() != 0) {
            held += (held.empty() ? "" : "; ") + Describe(*object);
        }
    }
}

} // namespace

// ---- FakeObject

FakeObject::FakeObject(FakeGraphics& graphics, const char* interfaceName, const void* self)
    : m_graphics(graphics), m_interfaceName(interfaceName), m_self(self) {}

ULONG FakeObject::LoggedAddRef() {
    FakeCall call;
    call.object = m_self;
    call.method = std::string(m_interfaceName) + "::AddRef";
    // The failure is reported but the call goes on, so the count rises from 0 to 1 and the log
    // still gets its entry. The logged result is the count after the change.
    if (m_refCount == 0) {
        ADD_FAILURE() << call.method << " on an object whose last reference was released";
    }
    call.result = ++m_refCount;
    m_graphics.Log().Add(std::move(call));
    return m_refCount;
}

ULONG FakeObject::LoggedRelease() {
    FakeCall call;
    call.object = m_self;
    call.method = std::string(m_interfaceName) + "::Release";
    // A release too many fails the test and leaves the count at 0, where decrementing an unsigned
    // count would wrap round to a huge value.
    if (m_refCount == 0) {
        ADD_FAILURE() << call.method << " on an object whose last reference was released";
    } else {
        --m_refCount;
    }
    call.result = m_refCount;
    m_graphics.Log().Add(std::move(call));
    return m_refCount;
}

// Builds the record without logging it; that waits for Finish, so the caller can add floats or
// copied structures in between. A call on a released object fails the test but still proceeds.
FakeCall FakeObject::Begin(const char* method, std::vector<std::uint64_t> args) const {
    FakeCall call;
    call.object = m_self;
    call.method = std::string(m_interfaceName) + "::" + method;
    call.args = std::move(args);
    if (m_refCount == 0) {
        ADD_FAILURE() << call.method << " called on an object whose last reference was released";
    }
    return call;
}

HRESULT FakeObject::Decide(const FakeCall& call) const {
    return m_graphics.NextAnswer(call);
}

// The entry is added here and not in Begin, so it carries the final result, after argument checks
// may have changed the scripted one.
HRESULT FakeObject::Finish(FakeCall call, HRESULT result) const {
    call.result = result;
    m_graphics.Log().Add(std::move(call));
    return result;
}

// ---- FakeGraphics

FakeGraphics* FakeGraphics::s_current = nullptr;

// Remembers the instance that was current, so these objects can nest. They have to be destroyed in
// reverse order of creation, or s_current is set back to the wrong one.
FakeGraphics::FakeGraphics() : m_previous(s_current) {
    s_current = this;
}

FakeGraphics::~FakeGraphics() {
    s_current = m_previous;
}

IDirect3D8* FakeGraphics::Direct3DCreate8(UINT sdkVersion) {
    if (s_current == nullptr) {
        ADD_FAILURE() << "Direct3DCreate8 called with no FakeGraphics in place";
        return nullptr;
    }
    FakeGraphics& graphics = *s_current;
    FakeCall call;
    call.method = "Direct3DCreate8";
    call.args = {sdkVersion};
    IDirect3D8* direct3D = nullptr;
    // Null comes back if the settings ask for it or if the caller passes a version other than
    // D3D_SDK_VERSION. Either way the call is logged, with object null and result 0.
    if (!graphics.m_settings.direct3DCreateReturnsNull && sdkVersion == D3D_SDK_VERSION) {
        direct3D = &graphics.MakeDirect3D();
    }
    call.object = direct3D;
    call.result = static_cast<std::int64_t>(FakeArg(direct3D));
    graphics.m_log.Add(std::move(call));
    return direct3D;
}

FakeGraphics::Script& FakeGraphics::ScriptFor(std::string_view method) {
    // A misspelt name would otherwise make a script that no call ever uses, so it fails the test.
    // An entry is still made, because the callers need a Script to write to.
    if (!IsAnswerable(method)) {
        ADD_FAILURE() << "the graphics fake has no scriptable method named \"" << method << "\"";
    }
    auto script = m_scripts.find(method);
    if (script == m_scripts.end()) {
        script = m_scripts.emplace(std::string(method), Script{}).first;
    }
    return script->second;
}

void FakeGraphics::SetResult(std::string_view method, HRESULT result) {
    Script& script = ScriptFor(method);
    script.hasStanding = true;
    script.standing = result;
}

// Results are added behind those still waiting, so two calls queue one sequence. Each result
// serves one call.
void FakeGraphics::QueueResults(std::string_view method, std::initializer_list<HRESULT> results) {
    Script& script = ScriptFor(method);
    script.queued.insert(script.queued.end(), results.begin(), results.end());
}

// An answer does not discard queued results; those are used up first.
void FakeGraphics::SetAnswer(std::string_view method, FakeAnswer answer) {
    ScriptFor(method).answer = std::move(answer);
}

void FakeGraphics::ClearAnswers() {
    m_scripts.clear();
}

// Queued results come first, then the answer function, then the standing result, then D3D_OK. With
// a standing D3DERR_DEVICELOST and D3DERR_DEVICENOTRESET and D3D_OK queued, three calls without an
// answer function get D3DERR_DEVICENOTRESET, D3D_OK and D3DERR_DEVICELOST, and later calls keep
// getting the last.
HRESULT FakeGraphics::NextAnswer(const FakeCall& call) {
    auto found = m_scripts.find(call.method);
    if (found == m_scripts.end()) {
        return D3D_OK;
    }
    Script& script = found->second;
    if (!script.queued.empty()) {
        HRESULT result = script.queued.front();
        script.queued.pop_front();
        return result;
    }
    if (script.answer) {
        // The answer sees the arguments and copied structures, but the call is not in the log yet
        // and its result is still 0.
        return script.answer(call);
    }
    return script.hasStanding ? script.standing : D3D_OK;
}

::testing::AssertionResult FakeGraphics::AllReleased() const {
    // Gathers every object whose count is not zero, so one failure message names them all and not
    // just the first.
    std::string held;
    ListHeld(m_direct3Ds, held);
    ListHeld(m_devices, held);
    ListHeld(m_vertexBuffers, held);
    ListHeld(m_indexBuffers, held);
    if (held.empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "still held: " << held;
}

// Each object is allocated on its own, so its address stays the same when the vector grows.
// Interface pointers held by callers and references between the fakes depend on that.
FakeDirect3D8& FakeGraphics::MakeDirect3D() {
    m_direct3Ds.push_back(std::make_unique<FakeDirect3D8>(*this));
    return *m_direct3Ds.back();
}

FakeDevice8& FakeGraphics::MakeDevice(FakeDirect3D8& direct3D, FakeDeviceState state) {
    m_devices.push_back(std::make_unique<FakeDevice8>(*this, direct3D, std::move(state)));
    return *m_devices.back();
}

FakeVertexBuffer8& FakeGraphics::MakeVertexBuffer(FakeDevice8& device, FakeBufferState state) {
    m_vertexBuffers.push_back(
        std::make_unique<FakeVertexBuffer8>(*this, device, "IDirect3DVertexBuffer8", std::move(state)));
    return *m_vertexBuffers.back();
}

FakeIndexBuffer8& FakeGraphics::MakeIndexBuffer(FakeDevice8& device, FakeBufferState state) {
    m_indexBuffers.push_back(
        std::make_unique<FakeIndexBuffer8>(*this, device, "IDirect3DIndexBuffer8", std::move(state)));
    return *m_indexBuffers.back();
}

// The device type is args[1] in CheckDeviceType, CheckDeviceFormat, GetDeviceCaps and CreateDevice
// of IDirect3D8, so the answer fits only those methods. Other device types get D3D_OK.
FakeAnswer RefuseDeviceType(D3DDEVTYPE refused, HRESULT result) {
    return [refused, result](const FakeCall& call) { return call.args.at(1) == refused ? result : D3D_OK; };
}

// ---- FakeDirect3D8

FakeDirect3D8::FakeDirect3D8(FakeGraphics& graphics)
    : FakeObject(graphics, "IDirect3D8", static_cast<IDirect3D8*>(this)) {}

ULONG FakeDirect3D8::AddRef() {
    return LoggedAddRef();
}

ULONG FakeDirect3D8::Release() {
    return LoggedRelease();
}

// Returns a count and not an HRESULT, so it bypasses Decide and Finish and is not scriptable;
// adapterCount in the settings controls it.
UINT FakeDirect3D8::GetAdapterCount() {
    FakeCall call = Begin("GetAdapterCount");
    UINT count = m_graphics.Settings().adapterCount;
    call.result = count;
    m_graphics.Log().Add(std::move(call));
    return count;
}

HRESULT FakeDirect3D8::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* pMode) {
    FakeCall call = Begin("GetAdapterDisplayMode", {adapter, FakeArg(pMode)});
    HRESULT result = Decide(call);
    // Adapters are numbered from 0, so with an adapterCount of 1 only adapter 0 is valid.
    if (result == D3D_OK && (pMode == nullptr || adapter >= m_graphics.Settings().adapterCount)) {
        result = D3DERR_INVALIDCALL;
    }
    if (result == D3D_OK) {
        *pMode = m_graphics.Settings().displayMode;
    }
    return Finish(std::move(call), result);
}

HRESULT FakeDirect3D8::CheckDeviceType(UINT adapter, D3DDEVTYPE checkType, D3DFORMAT displayFormat,
                                       D3DFORMAT backBufferFormat, BOOL windowed) {
    FakeCall call = Begin("CheckDeviceType", {adapter, checkType, displayFormat, backBufferFormat,
                                              static_cast<std::uint64_t>(windowed)});
    // Unscripted, every combination is reported as supported. A test refuses some by scripting a
    // result or an answer that looks at args.
    HRESULT result = Decide(call);
    return Finish(std::move(call), result);
}

HRESULT FakeDirect3D8::CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                         DWORD usage, D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) {
    FakeCall call =
        Begin("CheckDeviceFormat", {adapter, deviceType, adapterFormat, usage, resourceType, checkFormat});
    HRESULT result = Decide(call);
    return Finish(std::move(call), result);
}

HRESULT FakeDirect3D8::GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS8* pCaps) {
    FakeCall call = Begin("GetDeviceCaps", {adapter, deviceType, FakeArg(pCaps)});
    HRESULT result = Decide(call);
    if (result == D3D_OK && pCaps == nullptr) {
        result = D3DERR_INVALIDCALL;
    }
    if (result == D3D_OK) {
        *pCaps = deviceType == D3DDEVTYPE_HAL ? m_graphics.Settings().capsHAL : m_graphics.Settings().capsREF;
    }
    return Finish(std::move(call), result);
}

HRESULT FakeDirect3D8::CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND hFocusWindow,
                                    DWORD behaviorFlags, D3DPRESENT_PARAMETERS* pPresentationParameters,
                                    IDirect3DDevice8** ppReturnedDeviceInterface) {
    FakeCall call =
        Begin("CreateDevice", {adapter, deviceType, FakeArg(hFocusWindow), behaviorFlags,
                               FakeArg(pPresentationParameters), FakeArg(ppReturnedDeviceInterface)});
    if (pPresentationParameters != nullptr) {
        call.presentParameters = *pPresentationParameters;
    }
    HRESULT result = Decide(call);
    if (result == D3D_OK && (pPresentationParameters == nullptr || ppReturnedDeviceInterface == nullptr)) {
        result = D3DERR_INVALIDCALL;
    }
    // On failure the caller's pointer is cleared, so it cannot keep an old value, and no device is
    // made.
    if (result != D3D_OK) {
        if (ppReturnedDeviceInterface != nullptr) {
            *ppReturnedDeviceInterface = nullptr;
        }
        return Finish(std::move(call), result);
    }
    // Filled in before the state copies the parameters, so caller and device agree on the count,
    // while the record copied earlier keeps the 0 that was passed.
    if (pPresentationParameters->BackBufferCount == 0) {
        pPresentationParameters->BackBufferCount = m_graphics.Settings().backBufferCountForZero;
    }
    FakeDeviceState state;
    state.deviceType = deviceType;
    state.focusWindow = hFocusWindow;
    state.behaviorFlags = behaviorFlags;
    state.presentParameters = *pPresentationParameters;
    state.viewport = m_graphics.Settings().viewport;
    *ppReturnedDeviceInterface = &m_graphics.MakeDevice(*this, std::move(state));
    return Finish(std::move(call), result);
}

} // namespace felvaro::test
