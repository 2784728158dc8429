/*
 * Simulates ripples on a disc-shaped body of fluid and rebuilds its mesh as they move. Start
 * creates the mesh, casting rays outward so that the rim stops at walls; each Step then sums all
 * waves into vertex heights, ages the waves and recomputes the normals. Waves are added from code
 * or by a press on the surface. The distance from each surface vertex to each wave's centre is
 * cached, one row per wave in list order, so every change to the wave list or to the rim has to
 * keep that cache in step.
 */
#include "effects/components/FluidWave.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/ui/UICamera.h"

namespace effects {

using engine::Vec2;
using engine::Vec3;

namespace {

// The unit vector along v, or zero when v is 0.00001 long or shorter.
Vec3 SafeNormal(const Vec3& v) {
    const float len = std::sqrt(glm::dot(v, v));
    return len <= 0.00001f ? Vec3(0) : v * (1.0f / len);
}

// Surface heights are summed four vertices at a time, in vector registers on every target.
constexpr size_t kBatch = 4;
using F4 = float __attribute__((vector_size(kBatch * sizeof(float))));
using I4 = int32_t __attribute__((vector_size(kBatch * sizeof(int32_t))));

// Adding a scalar to a vector adds it to each lane, so zero plus v fills all four.
F4 Splat(float v) {
    return F4{} + v;
}

// sin of four angles: the nearest whole number of half turns taken off in four parts, then
// an odd polynomial over the half turn left. Within a few float roundings of sinf for |x| up
// to kFastPhaseLimit.
constexpr float kFastPhaseLimit = 8192;
F4 Sin4(F4 x) {
    constexpr float kRound = 12582912.0f;  // 1.5 * 2^23: adding it rounds to a whole number
    // Floats of this size lie one apart, so the sum drops the fraction, and taking kRound off
    // again leaves the whole count q. For x = 4, 1.27 becomes q = 1, r is about 0.858 with sine
    // 0.757, and the odd count flips it to -0.757.
    const F4 shifted = x * 0.318309886183790671538f + kRound;
    const F4 q = shifted - kRound;
    // Pi is taken off in pieces, largest first. The leading pieces have few significant bits, so
    // their products with q stay exact and little precision is lost when x is large.
    F4 r = x - q * 3.140625f;
    r = r - q * 0.0009670257568359375f;
    r = r - q * 6.2771141529083251953e-07f;
    r = r - q * 1.2154201256553420762e-10f;
    // The polynomial is evaluated in r squared and multiplied by r at the end, which makes it odd,
    // as sine is.
    const F4 s = r * r;
    F4 u = Splat(2.6083159809786593541503e-06f);
    u = u * s - 0.0001981069071916863322258f;
    u = u * s + 0.00833307858556509017944336f;
    u = u * s - 0.166666597127914428710938f;
    const F4 v = s * (u * r) + r;
    // An odd number of half turns flips the sign; the count's low bit is the shifted
    // value's lowest mantissa bit.
    return F4(I4(v) ^ (I4(shifted) << 31));
}

// One wave's height at a vertex `d` from its centre.
float DepthAtDistance(const effects::QvWaveInfo& w, float d) {
    // A front that does not move never leaves the centre (rather than dividing by zero).
    float t = w.MoveSpeed > 0 ? w.Time - d / w.MoveSpeed : (d <= 0 ? w.Time : 0);
    // t is the time since the front reached this vertex. It is negative ahead of the front, and
    // zero there gives sin(0), so the surface stays flat: speed 2, distance 3 and time 1 give
    // -0.5, which becomes 0.
    t = std::max(t, 0.0f);
    float a = w.MaxRange;
    // A negative Duration means the wave never fades. Otherwise the height shrinks steadily once
    // the vertex has swung for that long: range 1, duration 2, fade 0.5 and t = 3 leave 0.5.
    if (w.Duration >= 0 && w.Duration < t) a -= (t - w.Duration) * w.DestoryDamping;
    // Without the lower limit, a far vertex would get a negative height factor and swing upside
    // down.
    a = std::max(a - d * w.Damping, 0.0f);
    return std::sin(t * w.Frequency) * a;
}

// Adds one wave to `count` heights (a multiple of kBatch) from the vertices' distances.
void AddWaveHeights(const effects::QvWaveInfo& w, const float* dist, float* heights, size_t count) {
    // The batches cover the usual case; a still front, or a phase so large that the short
    // reduction would lose precision, takes the exact path.
    const bool fast = w.MoveSpeed > 0 && std::isfinite(w.Time * w.Frequency) &&
                      std::abs(w.Time * w.Frequency) <= kFastPhaseLimit;
    if (!fast) {
        for (size_t i = 0; i < count; ++i) heights[i] += DepthAtDistance(w, dist[i]);
        return;
    }
    const F4 time = Splat(w.Time), speed = Splat(w.MoveSpeed), range = Splat(w.MaxRange),
             duration = Splat(w.Duration), fade = Splat(w.DestoryDamping),
             damping = Splat(w.Damping), frequency = Splat(w.Frequency), zero = Splat(0);
    const bool fades = w.Duration >= 0;
    for (size_t i = 0; i < count; i += kBatch) {
        F4 d, h;
        // Copying in and out of the vectors lets the float arrays have any alignment.
        std::memcpy(&d, dist + i, sizeof d);
        std::memcpy(&h, heights + i, sizeof h);
        // The same formula as DepthAtDistance, four vertices at once; a change to one has to be
        // made in the other, or waves would jump when they switch paths.
        F4 t = time - d / speed;
        t = t < zero ? zero : t;
        F4 a = range;
        if (fades) a = duration < t ? range - (t - duration) * fade : range;
        a = a - d * damping;
        a = a < zero ? zero : a;
        h += Sin4(t * frequency) * a;
        std::memcpy(heights + i, &h, sizeof h);
    }
}

}  // namespace

void QvFluidWave::Describe(engine::TypeBuilder<QvFluidWave>& t) {
    t.Setting("MoveSpeed", &QvFluidWave::MoveSpeed)
        .Setting("MaxRange", &QvFluidWave::MaxRange)
        .Setting("Frequency", &QvFluidWave::Frequency)
        .Setting("Duration", &QvFluidWave::Duration)
        .Setting("Damping", &QvFluidWave::Damping)
        .Setting("DestoryDamping", &QvFluidWave::DestoryDamping)
        .Setting("DestoryDelay", &QvFluidWave::DestoryDelay)
        .Setting("MaxRadius", &QvFluidWave::MaxRadius)
        .Setting("Precision", &QvFluidWave::Precision)
        .Setting("PrecisionCircle", &QvFluidWave::PrecisionCircle)
        .Setting("IsDebug", &QvFluidWave::IsDebug)
        .Setting("MaxWaveCount", &QvFluidWave::MaxWaveCount)
        .Setting("EdgeLayerMask", &QvFluidWave::EdgeLayerMask)
        .Property("BaseHeight", &QvFluidWave::SetBaseHeight)
        .Property("Color", &QvFluidWave::SetColor)
        .Property("SmoothValue", &QvFluidWave::SetSmoothValue);
}

void QvFluidWave::SetBaseHeight(float h) {
    mBaseHeight = h;
    // The rebuild waits for the next UpdateHeight, so several changes in one frame cost one round
    // of ray casts.
    mBaseHeightDirty = true;
}

void QvFluidWave::SetColor(engine::Color c) {
    // Stored as well as applied, because the material does not exist until InitMeshAndMeshRender,
    // which then picks up the stored value.
    mColor = c;
    if (mMaterial) mMaterial->SetColor(c);
}

void QvFluidWave::SetSmoothValue(float v) {
    mSmoothValue = v;
    if (mMaterial) mMaterial->SetFloat("_Smooth", v);
}

// A mesh needs three spokes and one ring to close; fewer would build nothing sensible.
int QvFluidWave::Spokes() const {
    return std::clamp(Precision, 3, 1024);
}
int QvFluidWave::Rings() const {
    return std::clamp(PrecisionCircle, 1, 1024);
}

void QvFluidWave::Start() {
    mBaseHeightDirty = true;
    // The mesh has to exist before InitVertices, which writes into it.
    InitMeshAndMeshRender();
    InitVertices();
}

void QvFluidWave::InitMeshAndMeshRender() {
    mMesh = engine::Mesh::Create();
    mMesh->Name = "Fluid Wave";
    mMesh->MarkDynamic();
    auto* filter = GetComponent<engine::MeshFilter>();
    if (!filter) filter = GetGameObject().AddComponent<engine::MeshFilter>();
    filter->SetMesh(mMesh);
    mMeshRender = GetComponent<engine::MeshRenderer>();
    if (!mMeshRender) mMeshRender = GetGameObject().AddComponent<engine::MeshRenderer>();
    mMaterial = engine::Material::Create("QvShader/Fluid Wave");
    mMaterial->SetColor(mColor);
    mMaterial->SetFloat("_Smooth", mSmoothValue);
    mMeshRender->SetSharedMaterial(mMaterial);
}

void QvFluidWave::InitVertices() {
    // The counts are fixed here. The arrays and indices are laid out by mP and mR, so a later
    // change to Precision or PrecisionCircle cannot put them out of step.
    mP = Spokes();
    mR = Rings();
    const int P = mP, R = mR;
    mWaveVerticeEndIndex = P * R;
    // Vertex order: the surface centre at 0, the rings from 1 to P * R, the bottom rim in the next
    // P places and the bottom centre last. With P = 3 and R = 1 that is 8 vertices: 0, 1 to 3, 4
    // to 6 and 7.
    const size_t n = size_t(P) * R + P + 2;
    mVertices.assign(n, Vec3(0));
    mColors.assign(n, engine::Color::White());
    mNormals.assign(n, Vec3(0, 1, 0));
    // The surface count is rounded up to whole batches, so 11 vertices take 12 places.
    mStride = (size_t(P) * R + 1 + kBatch - 1) / kBatch * kBatch;
    mHeights.assign(mStride, 0.0f);
    mWaveDistances.clear();
    mBaseHeightDirty = true;
    UpdateHeight();
    // The bottom rim gets its own rays at height 0, where walls may stand elsewhere than at the
    // surface. The call overwrites mRayTests, so it comes after UpdateHeight has used its own
    // results.
    CalcEdgeRayTests(Vec3(0));
    for (int s = 0; s < P; ++s)
        mVertices[size_t(P) * R + 1 + s] = Vec3(mRayTests[s].x, 0, mRayTests[s].z);
    mVertices.back() = Vec3(0);

    const auto ring = [&](int r, int s) { return uint32_t(1 + r * P + s); };
    const auto next = [&](int s) { return (s + 1) % P; };
    const uint32_t bottomCentre = uint32_t(n - 1);
    const auto bottom = [&](int s) { return uint32_t(P * R + 1 + s); };
    mIndices.clear();
    // The two fans take P triangles each, the rings 2 * P * (R - 1) and the side wall 2 * P, which
    // makes P * (2 * R + 2) triangles of three indices.
    mIndices.reserve(size_t(P) * (6 * R + 6));
    // Each triangle names the next spoke before the current one, so the top faces up. The bottom
    // fan uses the reverse order to face down.
    for (int s = 0; s < P; ++s) mIndices.insert(mIndices.end(), {0u, ring(0, next(s)), ring(0, s)});
    for (int r = 0; r + 1 < R; ++r)
        for (int s = 0; s < P; ++s) {
            // A and D lie on the inner ring, E and B on the outer one. The two triangles share the
            // diagonal from A to B.
            const uint32_t A = ring(r, s), B = ring(r + 1, next(s)), E = ring(r + 1, s),
                           D = ring(r, next(s));
            mIndices.insert(mIndices.end(), {A, B, E, A, D, B});
        }
    for (int s = 0; s < P; ++s)
        mIndices.insert(mIndices.end(), {bottomCentre, bottom(s), bottom(next(s))});
    for (int s = 0; s < P; ++s) {
        const uint32_t T = ring(R - 1, s), Tn = ring(R - 1, next(s)), W = bottom(s),
                       Wn = bottom(next(s));
        mIndices.insert(mIndices.end(), {W, T, Wn, T, Tn, Wn});
    }
    mMesh->colors = mColors;
    mMesh->vertices = mVertices;
    mMesh->normals = mNormals;
    mMesh->triangles = mIndices;
    mMesh->MarkChanged();
}

void QvFluidWave::CalcEdgeRayTests(const Vec3& srcPoint) {
    const int P = mP > 0 ? mP : Spokes();
    auto& tr = GetTransform();
    const Vec3 origin = tr.TransformPoint(srcPoint);
    mRayTests.assign(size_t(P), Vec3(0));
    for (int i = 0; i < P; ++i) {
        const float a = float(i) * 6.28f / float(P);
        // The spoke is laid out in local space and then transformed, so the directions follow the
        // object's rotation and scale.
        const Vec3 spoke = tr.TransformPoint(Vec3(std::cos(a), srcPoint.y, std::sin(a)));
        const Vec3 dir = SafeNormal(spoke - origin);
        // With no wall in the way, the spoke ends at MaxRadius, which is measured in world space.
        Vec3 rim = origin + dir * MaxRadius;
        // The surface's own flat collider is no wall.
        for (const auto& hit :
             engine::Physics::RaycastAll(engine::Ray{origin, dir}, MaxRadius, EdgeLayerMask)) {
            if (&hit.collider->GetGameObject() == &GetGameObject()) continue;
            rim = hit.point;
            break;
        }
        mRayTests[size_t(i)] = tr.InverseTransformPoint(rim);
    }
}

void QvFluidWave::UpdateHeight() {
    if (!mBaseHeightDirty || mVertices.empty()) return;
    const int P = mP, R = mR;
    const float h = mBaseHeight;
    CalcEdgeRayTests(Vec3(0, h, 0));
    const Vec3 centre(0, h, 0);
    mVertices[0] = centre;
    for (int r = 1; r <= R; ++r) {
        // Spaces the rings evenly along each spoke: with R = 4 they stand at 0.25, 0.5, 0.75 and
        // 1, the last on the rim itself.
        const float f = std::clamp(float(r) / float(R), 0.0f, 1.0f);
        for (int s = 0; s < P; ++s)
            mVertices[size_t(1 + (r - 1) * P + s)] = centre + (mRayTests[size_t(s)] - centre) * f;
    }
    mMesh->vertices = mVertices;
    mMesh->MarkChanged();
    mBaseHeightDirty = false;
    // The vertices have moved in x and z, so every cached distance is out of date.
    CacheAllWaveDistances();

    // The limits start inside out, so the first rim point replaces both.
    Vec2 mn(INFINITY), mx(-INFINITY);
    for (const Vec3& p : mRayTests) {
        mn = glm::min(mn, Vec2(p.x, p.z));
        mx = glm::max(mx, Vec2(p.x, p.z));
    }
    if (!mCollider) mCollider = GetGameObject().AddComponent<engine::BoxCollider>();
    // A box of no height at the resting surface, which OnPress hits with its ray. A rim from x =
    // -3 to 5 gives a width of 8 centred on 1.
    mCollider->Size = Vec3(mx.x - mn.x, 0, mx.y - mn.y);
    mCollider->Center = Vec3((mn.x + mx.x) / 2, h, (mn.y + mx.y) / 2);
}

void QvFluidWave::UpdateVertices() {
    // Catches a cache that no longer has one row per wave, such as after waves were added before
    // the mesh was built.
    if (mWaveDistances.size() != mWaves.size() * mStride) CacheAllWaveDistances();
    // Wave by wave over all vertices: each vertex still sums its waves in list order.
    std::fill(mHeights.begin(), mHeights.end(), mBaseHeight);
    for (size_t k = 0; k < mWaves.size(); ++k)
        AddWaveHeights(mWaves[k], mWaveDistances.data() + k * mStride, mHeights.data(), mStride);
    const size_t surface = std::min(size_t(mWaveVerticeEndIndex) + 1, mVertices.size());
    // Only the surface vertices are written, not the padding. The bottom lies at 0, so the limit
    // keeps deep troughs from passing through it.
    for (size_t i = 0; i < surface; ++i) mVertices[i].y = std::max(mHeights[i], 0.0f);
    mMesh->vertices = mVertices;
}

float QvFluidWave::CalcWaveDepth(const QvWaveInfo& w, const Vec2& point) {
    return DepthAtDistance(w, glm::distance(point, w.Position));
}

void QvFluidWave::CacheWaveDistances(size_t wave) {
    if (mStride == 0 || wave >= mWaves.size()) return;
    const size_t surface = std::min(size_t(mWaveVerticeEndIndex) + 1, mVertices.size());
    float* d = mWaveDistances.data() + wave * mStride;
    const Vec2 centre = mWaves[wave].Position;
    // The distance is measured flat in local x and z, so it stays valid while the vertices move up
    // and down.
    for (size_t i = 0; i < surface; ++i)
        d[i] = glm::distance(Vec2(mVertices[i].x, mVertices[i].z), centre);
    // The padding still goes through the batch arithmetic, so it is given a defined value.
    std::fill(d + surface, d + mStride, 0.0f);
}

void QvFluidWave::CacheAllWaveDistances() {
    mWaveDistances.resize(mWaves.size() * mStride);
    for (size_t k = 0; k < mWaves.size(); ++k) CacheWaveDistances(k);
}

void QvFluidWave::UpdateWaves(float dt) {
    for (auto& w : mWaves) w.Time += dt;
    for (size_t i = mWaves.size(); i-- > 0;) {
        const auto& w = mWaves[i];
        // DestoryDelay counts from the end of Duration: a duration of 3 and a delay of 2 remove
        // the wave at 5 seconds. A negative Duration keeps it for good.
        if (w.Duration >= 0 && w.Time > w.Duration && w.Time - w.Duration >= w.DestoryDelay) {
            mWaves.erase(mWaves.begin() + long(i));
            // The wave's row leaves with it, so that row k still belongs to wave k.
            if (mWaveDistances.size() >= (i + 1) * mStride)
                mWaveDistances.erase(mWaveDistances.begin() + long(i * mStride),
                                     mWaveDistances.begin() + long((i + 1) * mStride));
            // At most one wave goes per call; others that have run out follow in later frames.
            break;
        }
    }
}

void QvFluidWave::UpdateNormals() {
    const int P = mP, R = mR;
    const auto V = [&](int r, int s) -> const Vec3& { return mVertices[size_t(1 + r * P + s)]; };
    const auto next = [&](int s) { return (s + 1) % P; };
    const Vec3& c = mVertices[0];
    Vec3 sum(0);
    // Sums the normals of the fan around the centre. Taking the next spoke first makes them point
    // up, matching the triangle order.
    for (int s = 0; s < P; ++s) sum += glm::cross(V(0, next(s)) - c, V(0, s) - c);
    mNormals[0] = SafeNormal(sum);
    // Each ring vertex sums the normals of its four faces, (next - v) x (outer - v) +
    // (outer - v) x (prev - v) + (prev - v) x (inner - v) + (inner - v) x (next - v), which
    // is the one product (next - prev) x (outer - inner).
    for (int r = 0; r < R; ++r)
        for (int s = 0; s < P; ++s) {
            const Vec3& n = V(r, s + 1 < P ? s + 1 : 0);
            const Vec3& p = V(r, s > 0 ? s - 1 : P - 1);
            // The last ring has no ring outside it, so the bottom rim vertex of the same spoke
            // stands in and the normal takes the side wall into account.
            const Vec3& o = r + 1 < R ? V(r + 1, s) : mVertices[size_t(P * R + 1 + s)];
            const Vec3& in = r > 0 ? V(r - 1, s) : c;
            mNormals[size_t(1 + r * P + s)] = SafeNormal(glm::cross(n - p, o - in));
        }
    mMesh->normals = mNormals;
    if (IsDebug) engine::Log::InfoF("Wave Count: {}", mWaves.size());
}

void QvFluidWave::Step(float dt) {
    if (!mMesh) return;
    // The order matters: UpdateHeight lays the surface flat, UpdateVertices then sets the wave
    // heights and UpdateNormals needs those finished heights. The waves age after they are drawn,
    // so a new one is first shown at its starting time.
    UpdateHeight();
    UpdateVertices();
    UpdateWaves(dt);
    UpdateNormals();
    mMesh->MarkChanged();
}

void QvFluidWave::Update() {
    Step(engine::Time::DeltaTime());
}

void QvFluidWave::AddWaveInLocalPosition(const Vec2& pos) {
    AddWaveInLocalPosition(pos, MoveSpeed, MaxRange, Frequency, Damping, Duration, DestoryDamping,
                           DestoryDelay);
}

void QvFluidWave::AddWaveInWorldPosition(const Vec3& pos) {
    AddWaveInWorldPosition(pos, MoveSpeed, MaxRange, Frequency, Damping, Duration, DestoryDamping,
                           DestoryDelay);
}

void QvFluidWave::AddWaveInLocalPosition(const Vec2& pos, float moveSpeed, float maxRange,
                                         float frequency, float damping, float duration,
                                         float destoryDamping, float destoryDelay) {
    // At the limit a new wave is dropped without notice, and the running ones are left alone.
    if (int(mWaves.size()) >= MaxWaveCount) return;
    QvWaveInfo w;
    w.MoveSpeed = moveSpeed;
    w.MaxRange = maxRange;
    w.Frequency = frequency;
    w.Duration = duration;
    w.Damping = damping;
    w.DestoryDamping = destoryDamping;
    w.DestoryDelay = destoryDelay;
    w.Position = pos;
    mWaves.push_back(w);
    // The new row is appended only if the cache matched the list before. Otherwise the sizes keep
    // differing and UpdateVertices rebuilds everything.
    if (mStride > 0 && mWaveDistances.size() == (mWaves.size() - 1) * mStride) {
        mWaveDistances.resize(mWaves.size() * mStride);
        CacheWaveDistances(mWaves.size() - 1);
    }
}

void QvFluidWave::AddWaveInWorldPosition(const Vec3& pos, float moveSpeed, float maxRange,
                                         float frequency, float damping, float duration,
                                         float destoryDamping, float destoryDelay) {
    // Only local x and z are kept, so the height of the given point has no effect.
    const Vec3 local = GetTransform().InverseTransformPoint(pos);
    AddWaveInLocalPosition(Vec2(local.x, local.z), moveSpeed, maxRange, frequency, damping,
                           duration, destoryDamping, destoryDelay);
}

void QvFluidWave::OnPress(bool pressed) {
    if (!pressed) return;
    auto* cam = engine::Camera::Main();
    if (!cam) return;
    const Vec2 at = engine::UICamera::CurrentTouch ? engine::UICamera::CurrentTouch->pos
                                                   : engine::UICamera::LastTouchPosition;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(cam->ScreenPointToRay(at), hit)) return;
    // Something else in front of the surface takes the press, and no wave starts.
    if (&hit.collider->GetGameObject() != &GetGameObject()) return;
    AddWaveInWorldPosition(hit.point);
    // Raised for every press that lands on the surface, even when MaxWaveCount kept the wave from
    // being added.
    OnTouch.Raise(this);
}

}  // namespace effects

ENGINE_REGISTER(effects::QvFluidWave)
