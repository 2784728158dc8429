/*
 * Keeps a process-wide registry of lines, cap styles and the camera, and turns a line's points
 * into quads on request. Setters on a line or on the registry only store values; the mesh changes
 * at the next Draw, which looks up the camera and the cap style afresh. Draw walks the segments,
 * remembers the first and last one it could build, puts caps on those ends and then raises the
 * drawn event. Lines are held by shared pointers, so one taken out of the registry lives on while
 * a caller keeps its handle.
 */
#include "engine/fx/VectorLine.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace engine {

namespace {

struct CapStyle {
    EndCap type = EndCap::None;
    std::string front, back;
    float ratio = 1.0f;
};

struct Registry {
    Event<void(VectorLine&)> drawn, destroyed;
    std::vector<std::shared_ptr<VectorLine>> lines;
    std::map<std::string, CapStyle, std::less<>> caps;
    LineCamera camera;
    std::function<std::optional<LineCamera>()> cameraSource;
};

// Built at first use, so static initialisers in other files can already make lines.
Registry& R() {
    static Registry r;
    return r;
}

// Clamps first, since a value outside 0 to 1 would not fit a byte. 0.5 becomes 127.5, rounds to
// 128 and reads back as about 0.502.
uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

std::shared_ptr<VectorLine> VectorLine::Create(std::string name, std::vector<Vec3> points,
                                               float width, Color color, LineType type,
                                               std::string texture) {
    // The constructor is public for make_shared, but its Key argument is private to the class, so
    // outside code has to come through Create.
    auto line = std::make_shared<VectorLine>(Key{}, std::move(name), std::move(points), width,
                                             color, type, std::move(texture));
    auto& lines = R().lines;
    auto it = std::find_if(lines.begin(), lines.end(),
                           [&](const auto& l) { return l->Name() == line->Name(); });
    if (it != lines.end()) {
        // Raised while the registry still holds the old line, so handlers get a live object. The
        // new line takes over the same slot and with it the place in All().
        R().destroyed.Raise(**it);
        *it = line;
    } else
        lines.push_back(line);
    return line;
}

VectorLine::VectorLine(Key, std::string name, std::vector<Vec3> points, float width, Color color,
                       LineType type, std::string texture)
    : mName(std::move(name)),
      mPoints(std::move(points)),
      mWidth(width),
      mType(type),
      mTexture(std::move(texture)) {
    SetColor(color);
}

std::shared_ptr<VectorLine> VectorLine::Find(std::string_view name) {
    for (const auto& l : R().lines)
        if (l->Name() == name) return l;
    return nullptr;
}

std::vector<std::shared_ptr<VectorLine>> VectorLine::All() {
    return R().lines;
}

void VectorLine::Destroy(std::shared_ptr<VectorLine>& line) {
    if (!line) return;
    // The caller's handle keeps the line alive through the event. A line already replaced or
    // removed is not found here and raises nothing a second time.
    if (std::erase(R().lines, line) > 0) R().destroyed.Raise(*line);
    line.reset();
}

void VectorLine::DestroyAll() {
    // Moved out first, so handlers find an empty registry and may create lines without disturbing
    // this loop.
    const auto lines = std::move(R().lines);
    R().lines.clear();
    for (const auto& l : lines) R().destroyed.Raise(*l);
}

Event<void(VectorLine&)>& VectorLine::Drawn() {
    return R().drawn;
}

Event<void(VectorLine&)>& VectorLine::Destroyed() {
    return R().destroyed;
}

void VectorLine::SetEndCap(std::string capName, EndCap type, std::string frontTexture,
                           std::string backTexture, float lengthRatio) {
    // Lines refer to a style by name, so setting it again restyles every line that uses the name
    // at its next Draw. A negative ratio becomes 0.
    R().caps[std::move(capName)] = {type, std::move(frontTexture), std::move(backTexture),
                                    std::max(lengthRatio, 0.0f)};
}

void VectorLine::RemoveEndCap(std::string_view capName) {
    if (auto it = R().caps.find(capName); it != R().caps.end()) R().caps.erase(it);
}

void VectorLine::SetCamera(const LineCamera& camera) {
    R().camera = camera;
}

void VectorLine::SetCameraSource(std::function<std::optional<LineCamera>()> source) {
    R().cameraSource = std::move(source);
}

LineCamera VectorLine::Camera() {
    if (R().cameraSource)
        if (auto c = R().cameraSource()) return *c;
    return R().camera;
}

Color VectorLine::GetColor() const {
    return {mColor[0] / 255.0f, mColor[1] / 255.0f, mColor[2] / 255.0f, mColor[3] / 255.0f};
}

void VectorLine::SetColor(const Color& c) {
    mColor[0] = ToByte(c.r);
    mColor[1] = ToByte(c.g);
    mColor[2] = ToByte(c.b);
    mColor[3] = ToByte(c.a);
}

std::array<std::string_view, 2> VectorLine::CapTextures() const {
    auto it = R().caps.find(mEndCap);
    // A name with no registered style counts as no cap, so a line may name its style before it is
    // set.
    if (mEndCap.empty() || it == R().caps.end()) return {};
    const CapStyle& s = it->second;
    // Without a back texture of its own, the back cap uses the front one.
    const std::string_view front = s.front, back = s.back.empty() ? s.front : s.back;
    using Pair = std::array<std::string_view, 2>;
    switch (s.type) {
        case EndCap::Front:
            return Pair{front, ""};
        case EndCap::Back:
            return Pair{"", back};
        case EndCap::Both:
            return Pair{front, back};
        case EndCap::Mirror:
            return Pair{front, front};
        case EndCap::None:
            break;
    }
    return {};
}

void VectorLine::Draw() {
    LineMesh& m = mMesh;
    // Cleared, not replaced: a line drawn every frame keeps its buffers.
    m.vertices.clear();
    m.uv.clear();
    m.colors.clear();
    m.lineTriangles.clear();
    m.frontCapTriangles.clear();
    m.backCapTriangles.clear();
    // Counts every Draw, even one that yields an empty mesh, so a reader can compare versions to
    // see whether its copy is stale.
    ++mVersion;
    const LineCamera cam = Camera();
    const Color color = GetColor();
    // Half the width in world units at p. Width 10 at 0.01 units per pixel gives 0.05 in
    // orthographic view, and 1.0 in perspective at distance 20.
    auto halfWidth = [&](const Vec3& p) {
        const float perPixel =
            cam.unitsPerPixel * (cam.orthographic ? 1.0f : math::Distance(p, cam.position));
        return mWidth * 0.5f * perPixel;
    };
    // The ribbon's sideways direction, square to both the segment and the view. A segment pointing
    // straight along the view has no such direction, so world up stands in, and the x axis if the
    // segment is vertical as well. Without these steps normalize would divide by zero.
    auto sideOf = [&](const Vec3& a, const Vec3& b, const Vec3& dir) {
        const Vec3 view = cam.orthographic ? cam.forward : (a + b) * 0.5f - cam.position;
        Vec3 side = glm::cross(dir, view);
        if (glm::length(side) < 1e-6f) side = glm::cross(dir, Vec3(0, 1, 0));
        if (glm::length(side) < 1e-6f) side = Vec3(1, 0, 0);
        return glm::normalize(side);
    };
    auto quad = [&](const Vec3& a, const Vec3& b, const Vec3& side, float ha, float hb, float u0,
                    float u1, std::vector<uint32_t>& out) {
        // Taken before the insert, as the indices count from the quad's first vertex. Corners go
        // a-, a+, b-, b+, and the two triangles share the edge from a+ to b-. Quads share no
        // vertices, so each has its own u range at a joint.
        const auto base = static_cast<uint32_t>(m.vertices.size());
        m.vertices.insert(m.vertices.end(),
                          {a - side * ha, a + side * ha, b - side * hb, b + side * hb});
        m.uv.insert(m.uv.end(), {Vec2(u0, 0), Vec2(u0, 1), Vec2(u1, 0), Vec2(u1, 1)});
        m.colors.insert(m.colors.end(), 4, color);
        out.insert(out.end(), {base, base + 2, base + 1, base + 1, base + 2, base + 3});
    };

    // u runs along the line in widths (at one pixel per unitsPerPixel), scaled and offset.
    const float tile = mWidth * cam.unitsPerPixel * TextureScale;
    // Also guards the divisions by tile below, which a zero width would break.
    const bool stretch = TextureScale <= 0 || tile <= 0;
    // Continuous joins every neighbouring pair, so 4 points make 3 segments; Discrete takes them
    // two by two and makes 2, leaving out an odd last point.
    const size_t stride = mType == LineType::Continuous ? 1 : 2;
    float along = 0;
    bool first = true;
    Vec3 firstA{0}, firstDir{0}, lastB{0}, lastDir{0}, firstSide{0}, lastSide{0};
    for (size_t i = 0; i + 1 < mPoints.size(); i += stride) {
        const Vec3 a = mPoints[i], b = mPoints[i + 1];
        const float len = math::Distance(a, b);
        // Too short to have a direction. Skipped points make no quad, so the mesh can have fewer
        // segments than the points suggest.
        if (len < 1e-6f) continue;
        const Vec3 dir = (b - a) / len;
        const Vec3 side = sideOf(a, b, dir);
        // Separate segments each start the texture anew; joined ones carry the length on, so the
        // pattern runs through the joints. With a tile of 0.1 and no offset, a first segment 0.5
        // long spans u 0 to 5 and the next starts at 5.
        if (mType == LineType::Discrete) along = 0;
        const float u0 = stretch ? TextureOffset : along / tile + TextureOffset;
        const float u1 = stretch ? 1 + TextureOffset : (along + len) / tile + TextureOffset;
        quad(a, b, side, halfWidth(a), halfWidth(b), u0, u1, m.lineTriangles);
        along += len;
        if (first) {
            firstA = a;
            firstDir = dir;
            firstSide = side;
            first = false;
        }
        lastB = b;
        lastDir = dir;
        lastSide = side;
    }
    auto it = R().caps.find(mEndCap);
    // If first is still true no segment was built and there is no end to cap. The event is raised
    // all the same, so listeners learn of an emptied mesh.
    if (first || mEndCap.empty() || it == R().caps.end() || it->second.type == EndCap::None) {
        R().drawn.Raise(*this);
        return;
    }
    const CapStyle& s = it->second;
    // None has been ruled out above, so anything but Back has a front cap, and anything but Front
    // a back cap.
    const bool front = s.type != EndCap::Back;
    const bool back = s.type != EndCap::Front;
    if (front) {
        const float h = halfWidth(firstA);
        // The cap reaches outwards from the line's end, leaving the body its full length. With h
        // 0.05 and ratio 2 it is 0.2 long; u is 0 at the tip and 1 where it meets the line.
        quad(firstA - firstDir * (2 * h * s.ratio), firstA, firstSide, h, h, 0, 1,
             m.frontCapTriangles);
    }
    if (back) {
        const float h = halfWidth(lastB);
        // A mirrored cap is the front texture turned round.
        const bool mirrored = s.type == EndCap::Mirror;
        quad(lastB, lastB + lastDir * (2 * h * s.ratio), lastSide, h, h, mirrored ? 1 : 0,
             mirrored ? 0 : 1, m.backCapTriangles);
    }
    // Last, so handlers see the finished mesh with its caps.
    R().drawn.Raise(*this);
}

}  // namespace engine
