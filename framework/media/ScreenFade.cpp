/*
 * Puts a tinted quad in front of a camera of its own and reports back when done. ShowScreenFade
 * creates the object, from the stored template or BuildCover, and fills in its fields; Start later
 * reads them in DoFadeInit, which finds and sizes the quad, then calls DoFade. DoFade sets the
 * tint's alpha and leads to the callback, either directly or through a coroutine. The cover stays
 * until Release is called, usually from that callback.
 */
#include "framework/media/ScreenFade.h"

#include "engine/render/Render.h"
#include "engine/scene/SceneModule.h"

using namespace engine;

ENGINE_REGISTER(ScreenFade)

namespace {

// Built when the stored template is not there: the same shape, a camera with the cover
// quad "_ScreenFade" in front of it, far below the yard so no other camera sees it.
GameObject* BuildCover() {
    GameObject* root = GameObject::Create("_CameraScreenFade(Clone)");
    root->SetLayer(ScreenFade::kLayer);
    root->GetTransform().SetPosition({0, -5000, 0});
    auto* cam = root->AddComponent<Camera>();
    cam->Orthographic = true;
    cam->OrthographicSize = ScreenFade::kCoverOrthographicSize;
    cam->NearClipPlane = 0.1f;
    cam->FarClipPlane = 10;
    // Keeps the image below and forgets its depths, so the quad covers whatever lies near.
    cam->ClearFlags = CameraClearFlags::Depth;
    // The camera draws nothing but the cover's layer, so other objects in its view cannot show up
    // in the cover.
    cam->CullingMask = 1u << ScreenFade::kLayer;
    GameObject* quad = GameObject::Create("_ScreenFade", &root->GetTransform());
    quad->SetLayer(ScreenFade::kLayer);
    // One unit ahead lies between the near plane at 0.1 and the far plane at 10; outside them the
    // quad would not be drawn.
    quad->GetTransform().SetLocalPosition({0, 0, 1});
    quad->AddComponent<MeshFilter>()->SetMesh(Mesh::Primitive(PrimitiveType::Quad));
    auto* r = quad->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(Material::Create(Shader::Find("Unlit/Transparent Colored")));
    root->AddComponent<ScreenFade>();
    return root;
}

}  // namespace

// Null when the template cannot be instantiated, or when its root has no ScreenFade. Cameras of a
// lower depth end up beneath the cover.
ScreenFade* ScreenFade::CreateScreenFadeObject(float cameraDepth) {
    GameObject* root = Resources::Exists(kTemplate) ? Instantiate(kTemplate) : BuildCover();
    if (!root) return nullptr;
    if (auto* cam = root->GetComponent<Camera>()) cam->Depth = cameraDepth;
    return root->GetComponent<ScreenFade>();
}

ScreenFade* ScreenFade::ShowScreenFade(FadeMode mode, Color color, std::shared_ptr<Texture> texture,
                                       float rotationZ, float time, float waitTime,
                                       OnCompleteDelegate onComplete, float cameraDepth) {
    ScreenFade* fade = CreateScreenFadeObject(cameraDepth);
    if (!fade) return nullptr;
    // These fields must be set before Start runs, because DoFadeInit reads them once to set up the
    // quad.
    fade->m_fadeMode = mode;
    fade->m_fadeColor = color;
    fade->m_texture = std::move(texture);
    fade->m_rotationZ = rotationZ;
    fade->m_fadeTime = time;
    fade->m_waitTime = waitTime;
    fade->m_onComplete = std::move(onComplete);
    return fade;
}

ScreenFade* ScreenFade::ShowScreenFade(FadeMode mode, Color color, float time,
                                       OnCompleteDelegate onComplete, float cameraDepth) {
    return ShowScreenFade(mode, color, nullptr, 0, time, 0, std::move(onComplete), cameraDepth);
}

// Runs an existing cover again with its present colour and picture; a time of -1 keeps the earlier
// fade time. It skips DoFadeInit, so Start must have run or there is no material to tint.
void ScreenFade::ShowScreenFade(FadeMode mode, OnCompleteDelegate onComplete, float time) {
    m_fadeMode = mode;
    m_onComplete = std::move(onComplete);
    if (time != -1) m_fadeTime = time;
    DoFade();
}

void ScreenFade::Start() {
    DoFadeInit();
}

// Destroys the whole object, so camera and quad go together with this component.
void ScreenFade::Release() {
    Object::Destroy(&GetGameObject());
}

void ScreenFade::DoFadeInit() {
    Transform* quadT = GetTransform().Find("_ScreenFade");
    if (!quadT) {
        Log::Error("ScreenFade: the cover has no _ScreenFade child");
        return;
    }
    GameObject& quad = quadT->GetGameObject();
    mQuad = &quad;
    if (auto* r = quad.GetComponent<Renderer>()) {
        r->GetMaterial();  // a copy of its own: the fade tints it in place
        mMaterial = r->SharedMaterial();
    }
    if (!m_texture) {
        if (mMaterial) mMaterial->SetMainTexture(nullptr);
        quadT->SetLocalScale({20, 20, 1});
    } else {
        if (mMaterial) mMaterial->SetMainTexture(m_texture);
        const float sw = float(Screen::Width()), sh = float(Screen::Height());
        const float tw = float(m_texture->Width()), th = float(m_texture->Height());
        const float sx = sw / tw, sy = sh / th, aspect = tw / th;
        float W = 0, H = 0;
        // The larger factor wins, so the picture fills the screen and overhangs on one axis. A
        // 1000 x 1000 picture on 1920 x 1080 has factors 1.92 and 1.08: W and H become 1920, dx is
        // 0 and dy is 420.
        if (sx > sy) {
            W = sw;
            H = W / aspect;
        } else {
            H = sh;
            W = aspect * H;
        }
        const float dx = (W - sw) / 2, dy = (H - sh) / 2;
        if (auto* cam = GetGameObject().GetComponent<Camera>()) {
            const float z = quadT->LocalPosition().z;
            // The overhanging corners are taken from pixels to world to the cover's own space, and
            // their distance is the quad's scale. In the example above the corners are (0, -420)
            // and (1920, 1500).
            const Vec3 a =
                GetTransform().InverseTransformPoint(cam->ScreenToWorldPoint({-dx, -dy, z}));
            const Vec3 b = GetTransform().InverseTransformPoint(
                cam->ScreenToWorldPoint({sw + dx, sh + dy, z}));
            quadT->SetLocalScale({b.x - a.x, b.y - a.y, 1});
        }
        quadT->SetLocalEulerAngles({0, 0, m_rotationZ});
    }
    DoFade();
}

// A positive fade time gives alpha 0 for FadeIn and 1 for FadeOut; without one the values swap.
// BaseSnapshot's FadeOut with 0.5 therefore gets a solid black cover.
void ScreenFade::DoFade() {
    const bool fadeIn = m_fadeMode == FadeMode::FadeIn;
    float alpha = 0;
    if (m_fadeTime > 0) {
        alpha = fadeIn ? 0.0f : 1.0f;
    } else {
        alpha = fadeIn ? 1.0f : 0.0f;
    }
    if (mMaterial) mMaterial->SetColor({m_fadeColor.r, m_fadeColor.g, m_fadeColor.b, alpha});
    if (m_fadeTime > 0) {
        OnFadeComplete();
    } else {
        StartCoroutine(DelayInvokeCallback());
    }
}

void ScreenFade::OnFadeComplete() {
    if (!m_onComplete) return;
    // Without a wait time the callback runs right here, inside DoFade and so possibly still inside
    // Start.
    if (m_waitTime > 0) {
        StartCoroutine(DelayInvokeCallback());
    } else {
        m_onComplete(*this);
    }
}

Coroutine ScreenFade::DelayInvokeCallback() {
    if (m_waitTime > 0) {
        co_await WaitForSeconds(m_waitTime);
    } else {
        // With no wait the callback still comes a frame later, so a fade with zero time does not
        // call back before ShowScreenFade has returned.
        co_await NextFrame();
    }
    if (m_onComplete) m_onComplete(*this);
}

// Clear until DoFadeInit has found a material, just as CoverScale is zero until it has found the
// quad.
Color ScreenFade::CoverColor() const {
    return mMaterial ? mMaterial->Color() : Color::Clear();
}

Vec3 ScreenFade::CoverScale() const {
    return mQuad ? mQuad->GetTransform().LocalScale() : Vec3(0);
}
