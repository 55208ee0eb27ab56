// The octahedron scene: a regular octahedron with flat faces, turning once every four seconds about the
// vertical axis under one white directional light, in a view derived from the reusable 3D view. Each face
// is textured with a texture the view makes in code: white towards the middle, a blue band towards the
// top and bottom tips. The status bar shows how many frames it draws a second.
#pragma once

#include "afx/afxwin.h"
#include "d3d/d3d8.h"
#include "view3d/ZYRD3DView8.h"

// One vertex as the device reads it for D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1.
struct OctahedronVertex {
    D3DVECTOR position;
    D3DVECTOR normal;
    float u, v; // texture coordinates
};

inline constexpr DWORD D3DFVF_OCTAHEDRONVERTEX = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
// The texture: OctahedronTextureSize texels a side, white in its upper half (v below 0.5), the band colour
// in its lower half, with the whole chain of smaller levels.
inline constexpr UINT OctahedronTextureSize = 64;
inline constexpr D3DCOLOR OctahedronBandColour = 0xFF40A0FF;
// Eight faces of three vertices each: a face's vertices carry its own normal, so each face is lit flat.
inline constexpr UINT OctahedronFaceCount = 8;
inline constexpr UINT OctahedronVertexCount = OctahedronFaceCount * 3;

class COctahedronView : public CZYRD3DView8 {
    DECLARE_DYNCREATE(COctahedronView)

public:
    COctahedronView();
    // The hooks cannot be reached from the base's destructor, so whatever is still held goes here.
    ~COctahedronView() override;

    // The geometry in memory and the camera. Called once for each new device.
    HRESULT InitDeviceObjects() override;
    // The vertex buffer, the texture, transforms, light, render and stage states on the device, and the
    // frame-move timer.
    HRESULT RestoreDeviceObjects() override;
    // Stops the timer and releases the vertex buffer and the texture; safe without a device and when
    // repeated.
    HRESULT InvalidateDeviceObjects() override;
    // Frees the geometry; safe when repeated.
    HRESULT DestroyDeviceObjects() override;
    // Turns the octahedron to where the clock says it is, then asks for a repaint.
    HRESULT FrameMove() override;
    // Draws the eight faces; draws nothing while the buffer is missing.
    HRESULT Render() override;
    // Note when each frame starts and count it once presented, for the frame-rate pane.
    void PreDraw3D(CDC* pDC) override;
    void PostDraw3D(CDC* pDC) override;

    BOOL IsPaused() const { return m_bPaused; }

protected:
    afx_msg void OnViewPause();
    afx_msg void OnUpdateViewPause(CCmdUI* pCmdUI);
    afx_msg void OnUpdateFrameRate(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

    OctahedronVertex* m_pVertices; // built by InitDeviceObjects, freed by DestroyDeviceObjects
    IDirect3DVertexBuffer8* m_pVB; // created by RestoreDeviceObjects, released by InvalidateDeviceObjects
    IDirect3DTexture8* m_pTexture; // likewise; bound to stage 0 while it is held
    D3DMATRIX m_matView;
    float m_fAngle;        // radians about the vertical axis
    DWORD m_dwTurnStartMs; // the tick count at which the angle was 0
    BOOL m_bPaused;
    DWORD m_dwPausedAtMs; // while paused: the tick count when the pause began

    // The frame rate: frames presented since m_dwRateStartMs, and the text of the last full second.
    DWORD m_dwRateStartMs;
    UINT m_nFramesCounted;
    DWORD m_dwFrameStartMs;
    DWORD m_dwDrawMs; // time spent between PreDraw3D and PostDraw3D in the frames counted
    char m_szFrameRate[64];

private:
    HRESULT SetTransforms();
    HRESULT CreateVertexBuffer();
    HRESULT CreateTexture();
    void SetTextureStage();
    void SetLightAndMaterial();
    void StartTurning();
    void ReleaseVertexBuffer();
    void ReleaseTexture();
};
