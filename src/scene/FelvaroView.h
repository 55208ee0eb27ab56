// The cube scene: a lit cube of side 6 at the origin, seen from 24 units away, with a point light at
// the camera whose colour changes at every frame-move tick.
#pragma once

#include "d3d/d3d8.h"
#include "view3d/ZYRD3DView8.h"

// One vertex of the cube as the device reads it for D3DFVF_XYZ | D3DFVF_NORMAL: 24 bytes, no gaps.
struct CubeVertex {
    D3DVECTOR position;
    D3DVECTOR normal;
};
static_assert(sizeof(CubeVertex) == 24);

inline constexpr DWORD D3DFVF_CUBEVERTEX = D3DFVF_XYZ | D3DFVF_NORMAL;
inline constexpr UINT CubeVertexCount = 8;
inline constexpr UINT CubeIndexCount = 36;
inline constexpr UINT CubeTriangleCount = CubeIndexCount / 3;

class CFelvaroView : public CZYRD3DView8 {
    DECLARE_DYNCREATE(CFelvaroView)

public:
    CFelvaroView();
    // Releases buffers and frees arrays still held. Normally WM_DESTROY has already closed the device
    // through the hooks below and nothing is left; the base's destructor can only reach its own
    // default hooks, so the scene has to let go of its objects here.
    ~CFelvaroView() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    // Device-independent scene data: the cube's vertices, indices and material, the world matrix and
    // the camera. E_FAIL without a device, E_OUTOFMEMORY when a block cannot be had (the blocks made
    // before it stay held until DestroyDeviceObjects).
    HRESULT InitDeviceObjects() override;
    // Stops the frame-move timer and releases both buffers. Needs no device; safe to repeat.
    HRESULT InvalidateDeviceObjects() override;
    // Transforms, buffers, ambient level, the white light at the camera, and the 100 ms frame-move
    // timer. E_FAIL, touching nothing, when the scene data is missing (InitDeviceObjects failed).
    HRESULT RestoreDeviceObjects() override;
    // Frees the scene data. Safe to repeat.
    HRESULT DestroyDeviceObjects() override;
    // Draws the cube; draws nothing (and answers S_OK) while a buffer or the material is missing, so
    // the frame shows the clear colour alone.
    HRESULT Render() override;
    // A new random colour for the light, then a repaint.
    HRESULT FrameMove() override;

protected:
    CubeVertex* m_pCubeVertices;
    WORD* m_pCubeIndices;
    D3DMATERIAL8* m_pMaterial;
    D3DVECTOR m_vEye;
    D3DMATRIX m_matView;
    D3DMATRIX m_matProj;
    D3DMATRIX m_matWorld;
    IDirect3DVertexBuffer8* m_pVB;
    IDirect3DIndexBuffer8* m_pIB;

    DECLARE_MESSAGE_MAP()

private:
    BOOL HasSceneData() const;
    void PlaceCamera();
    HRESULT SetTransforms();
    HRESULT CreateCubeVertexBuffer();
    HRESULT CreateCubeIndexBuffer();
    void SetCameraLight(const D3DCOLORVALUE& diffuse);
    void ReleaseBuffers();
    void FreeSceneData();
};
