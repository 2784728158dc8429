#pragma once
// Named, textured 3D polylines. A line is a ribbon facing the line camera, built on the CPU
// into LineMesh (one quad per segment, plus end caps); the renderer draws that mesh. Widths
// are in pixels, turned into world units by the line camera at each point's distance.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"

namespace engine {

enum class LineType { Continuous, Discrete };
enum class EndCap { None, Front, Back, Both, Mirror };

// How lines face and how big a pixel is. Orthographic: unitsPerPixel world units per pixel,
// facing along forward. Perspective: unitsPerPixel at distance 1 from position.
struct LineCamera {
    Vec3 position{0, 100, 0};
    Vec3 forward{0, -1, 0};
    bool orthographic = true;
    float unitsPerPixel = 0.01f;
};

struct LineMesh {
    std::vector<Vec3> vertices;
    std::vector<Vec2> uv;
    std::vector<Color> colors;
    std::vector<uint32_t> lineTriangles;
    std::vector<uint32_t> frontCapTriangles;
    std::vector<uint32_t> backCapTriangles;
    int SegmentCount() const { return static_cast<int>(lineTriangles.size() / 6); }
};

class VectorLine {
    struct Key {
        explicit Key() = default;
    };

public:
    // Registers the line under its name (a later line of the same name replaces it there).
    static std::shared_ptr<VectorLine> Create(std::string name, std::vector<Vec3> points,
                                              float width, Color color = Color::White(),
                                              LineType type = LineType::Continuous,
                                              std::string texture = {});
    VectorLine(Key, std::string name, std::vector<Vec3> points, float width, Color color,
               LineType type, std::string texture);

    static std::shared_ptr<VectorLine> Find(std::string_view name);
    // Every registered line, in the order made.
    static std::vector<std::shared_ptr<VectorLine>> All();
    // Takes the line out of the registry and empties the handle.
    static void Destroy(std::shared_ptr<VectorLine>& line);
    static void DestroyAll();

    // An end-cap style by name: which ends get a cap, their textures, and the cap's length
    // as a share of the line width (a texture's aspect ratio).
    static void SetEndCap(std::string capName, EndCap type, std::string frontTexture,
                          std::string backTexture = {}, float lengthRatio = 1.0f);
    static void RemoveEndCap(std::string_view capName);
    static void SetCamera(const LineCamera& camera);
    // The renderer supplies the main camera here; without one (or when it answers
    // nothing) the camera set above is used.
    static void SetCameraSource(std::function<std::optional<LineCamera>()> source);
    // The camera lines are built for now.
    static LineCamera Camera();
    // For the renderer: a line's mesh was rebuilt, or the line went.
    static Event<void(VectorLine&)>& Drawn();
    static Event<void(VectorLine&)>& Destroyed();

    const std::string& Name() const { return mName; }
    const std::vector<Vec3>& Points() const { return mPoints; }
    void SetPoints(std::vector<Vec3> points) { mPoints = std::move(points); }
    float Width() const { return mWidth; }
    void SetWidth(float width) { mWidth = width; }
    // Kept in 8-bit channels, as the game's lines always were: reads back quantised.
    Color GetColor() const;
    void SetColor(const Color& color);
    LineType Type() const { return mType; }
    const std::string& Texture() const { return mTexture; }
    void SetTexture(std::string texture) { mTexture = std::move(texture); }
    // Texture repeats every (width x scale) along the line; 0 stretches it over each segment.
    float TextureScale = 1.0f;
    // Added to u, so a changing offset makes the texture flow along the line.
    float TextureOffset = 0.0f;
    // "" for none.
    const std::string& EndCapName() const { return mEndCap; }
    void SetEndCapName(std::string capName) { mEndCap = std::move(capName); }
    // Cap textures of the line's style (empty when none); valid until a cap style is
    // set again.
    std::array<std::string_view, 2> CapTextures() const;

    // Rebuild the mesh from the present points and settings.
    void Draw();
    void Draw3D() { Draw(); }
    const LineMesh& Mesh() const { return mMesh; }
    uint64_t Version() const { return mVersion; }

private:
    std::string mName;
    std::vector<Vec3> mPoints;
    float mWidth;
    uint8_t mColor[4];
    LineType mType;
    std::string mTexture;
    std::string mEndCap;
    LineMesh mMesh;
    uint64_t mVersion = 0;
};

}  // namespace engine
